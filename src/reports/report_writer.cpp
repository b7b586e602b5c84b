/*
 * Passes the session's records to the report functions and turns their written-or-not result, plus
 * what the viewer did, into one ReportOutcome by slipping a recording opener between them and the
 * real one.
 */
#include "reports/report_writer.h"

#include "reports/shots_report.h"

namespace halvik {

namespace {

// The session's file names are UTF-8 texts.
std::filesystem::path utf8_path(const std::string& name) {
    // A path built from a plain std::string would be read in the platform's native narrow
    // encoding; char8_t text is taken as UTF-8.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Remembers whether the viewer started, for the outcome the shooter is told.
class WatchedOpener final : public FileOpener {
  public:
    explicit WatchedOpener(FileOpener& opener) : opener_(opener) {}
    bool open_file(const std::filesystem::path& file) override {
        opened_ = opener_.open_file(file);
        return opened_;
    }
    ReportOutcome outcome(bool written) const {
        // A report that was not written wins over the viewer's result; opened_ also stays false
        // when open_file was not called.
        if (!written) return ReportOutcome::NOT_WRITTEN;
        return opened_ ? ReportOutcome::OPENED : ReportOutcome::NOT_OPENED;
    }

  private:
    FileOpener& opener_;
    bool opened_ = false;
};

}  // namespace

ReportOutcome StationReportWriter::make_report(const SessionReport& report) {
    WatchedOpener opener(opener_);
    // The qualifier is needed: inside this member the bare name would find the member itself, not
    // the free function. The wrapper is new for each call, so no earlier result carries over.
    const bool written = halvik::make_report(report.data, utf8_path(report.filename), opener);
    return opener.outcome(written);
}

ReportOutcome StationReportWriter::make_bullet_test_report(const BulletTestReport& report) {
    WatchedOpener opener(opener_);
    const bool written = halvik::make_bullet_test_report(report.data, utf8_path(report.filename),
                                                         histogram_, opener);
    return opener.outcome(written);
}

ReportOutcome StationReportWriter::print_shots_report(const ShotsPrintout& printout) {
    WatchedOpener opener(opener_);
    const bool written = halvik::print_shots_report(
        printout.title, printout.shot_values, printout.shots, utf8_path(printout.filename),
        printout.X_scale, printout.Y_scale, printout.caliber, opener, printout.covariances,
        printout.line_scores);
    return opener.outcome(written);
}

}  // namespace halvik

// halvik-tool report SESSION.npz --discipline ID [--decimals] [--name NAME] -o FILE.pdf
// halvik-tool shots-report SESSION.npz --discipline ID [--printer-x X --printer-y Y] -o FILE.pdf
// halvik-tool ammo-report SESSION.npz --discipline ID [--comment TEXT] -o FILE.pdf
//
// The station's reports rebuilt from a saved session (or the autosave file): for a station that
// stopped before its report was written, or to print a match again. The archive keeps neither
// the scoring mode nor the inner tens, so every shot is scored again from its position on the
// discipline's face; a miss, which has a score and no position, stays 0. The file is not opened.

#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <string>
#include <variant>
#include <vector>

#include "core/console.h"
#include "reports/bullet_test_report.h"
#include "reports/group_stats.h"
#include "reports/session_report.h"
#include "reports/shots_report.h"
#include "tool_args.h"
#include "tool_chart_module.h"
#include "tool_report_session.h"

namespace halvik::tool {

namespace {

// A command line prints the file it wrote; nothing is opened.
class NoOpener final : public FileOpener {
  public:
    bool open_file(const std::filesystem::path&) override { return true; }
};

// The reports' console notes (why a report was not written) go to standard error.
void console_to_stderr() {
    console::set_sink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}

int finished(bool written, const ReportOptions& o) {
    if (!written) return 1;
    std::printf("written %s\n", o.output.string().c_str());
    return 0;
}

// Runs a subcommand body; a failure on the way (an unreadable archive) exits 1.
template <typename Body>
int guarded(const char* name, Body body) {
    try {
        return body();
    } catch (const NotASessionArchive& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halvik-tool %s: %s\n", name, e.what());
        return 1;
    }
}

// A positive finite number for a printer factor, or nothing (the message is printed).
std::optional<double> printer_factor(const ReportOptions& o, const std::string& option) {
    const auto at = o.values.find(option);
    if (at == o.values.end()) return 1.0;
    const auto value = parse_number(at->second);
    if (!value || *value <= 0) {
        std::fprintf(stderr, "halvik-tool shots-report: %s needs a positive number, not \"%s\"\n",
                     option.c_str(), at->second.c_str());
        return std::nullopt;
    }
    return value;
}

// The options, or the exit code when the subcommand ends here.
template <typename Body>
int with_options(const ReportCommand& command, const Args& args, Body body) {
    console_to_stderr();
    auto parsed = parse_report_options(command, args);
    if (const int* code = std::get_if<int>(&parsed)) return *code;
    return body(&std::get<ReportOptions>(parsed));
}

}  // namespace

int report(const Args& args) {
    const ReportCommand command{
        "report",
        "report SESSION.npz --discipline ID [--decimals] [--name NAME] -o FILE.pdf",
        "Writes the session's report again, every shot scored again on the discipline's face.",
        {{"--name", "the shooter's name (default: the archive's)"}},
        {{"--decimals", "decimal scoring"}}};
    return with_options(command, args, [](const ReportOptions* o) {
        return guarded("report", [&] {
            const bool decimals = o->flags.contains("--decimals");
            const auto face = discipline_face(*o->discipline);
            const RescoredSession s = rescore(load_archive(*o), *face, decimals);
            SessionReportData data;
            data.discipline = std::string(o->discipline->identifier);
            data.shots = s.archive.shots;
            data.scores = s.counted;
            data.shooter_name =
                o->values.contains("--name") ? o->values.at("--name") : s.archive.name;
            data.date = s.archive.date;
            data.decimals = decimals;
            data.inner_ten_list = s.inner_ten_list;
            NoOpener opener;
            return finished(make_report(data, o->output, opener), *o);
        });
    });
}

int shots_report(const Args& args) {
    const ReportCommand command{
        "shots-report",
        "shots-report SESSION.npz --discipline ID [--printer-x X --printer-y Y] -o FILE.pdf",
        "Writes the session's shots report at full size for a check against the paper.",
        {{"--printer-x", "the printer's scale across (default 1)"},
         {"--printer-y", "the printer's scale down (default 1)"}},
        {}};
    return with_options(command, args, [](const ReportOptions* o) {
        const auto x_scale = printer_factor(*o, "--printer-x");
        const auto y_scale = printer_factor(*o, "--printer-y");
        if (!x_scale || !y_scale) return 2;
        return guarded("shots-report", [&] {
            const auto face = discipline_face(*o->discipline);
            const RescoredSession s = rescore(load_archive(*o), *face, true);
            const std::string title = "Shots Report - " + s.archive.name + ", " +
                                      std::string(o->discipline->identifier) + ", " +
                                      s.archive.date;
            NoOpener opener;
            // One value per position: the station's list of decimal scores holds the misses too,
            // which would shift every later row against its position.
            return finished(
                print_shots_report(title, s.position_decimals, s.archive.shots, o->output, *x_scale,
                                   *y_scale, o->discipline->caliber, opener, s.archive.covariance),
                *o);
        });
    });
}

int ammo_report(const Args& args) {
    const ReportCommand command{
        "ammo-report",
        "ammo-report SESSION.npz --discipline ID [--comment TEXT] -o FILE.pdf",
        "Writes the ammunition test report of the session, its group moved to the centre.",
        {{"--comment", "the comment printed on the report"}},
        {}};
    return with_options(command, args, [](const ReportOptions* o) {
        return guarded("ammo-report", [&] {
            // The chart library draws only under a widgets application; no screen is needed.
            if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "halvik-tool";
            static char* argv[] = {name, nullptr};
            ChartModule charts;
            const auto app = charts.application(argc, argv);

            const auto face = discipline_face(*o->discipline);
            // As the station does before this report: the group moved so that its mean lies at the
            // face centre and scored again there. Misses have no position and drop out.
            BulletTestReportData data;
            data.discipline = std::string(o->discipline->identifier);
            const SessionArchiveData archive = load_archive(*o);
            data.shots = archive.shots;
            center_shots(data.shots);
            const ShotList firing(data.shots.rbegin(), data.shots.rend());
            data.scores = decimal_scores_of(firing, *face);
            data.comment = o->values.contains("--comment") ? o->values.at("--comment") : "";
            data.date = archive.date;
            data.decimals = true;
            const auto histogram = charts.renderer();
            NoOpener opener;
            return finished(make_bullet_test_report(data, o->output, *histogram, opener), *o);
        });
    });
}

}  // namespace halvik::tool

#include "reports/report_writer.h"

#include "reports/shots_report.h"

namespace halvik {

namespace {

// The session's file names are UTF-8 texts.
std::filesystem::path utf8_path(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace

SessionReportData report_data_from(const SessionReport& report) {
    SessionReportData data;
    data.discipline = report.discipline;
    data.shots = report.shots;
    data.scores = report.scores;
    data.shooter_name = report.name;
    data.date = report.date;
    data.decimals = report.decimals;
    data.inner_ten_list = report.inner_tens;
    data.line_shots = report.line_shots;
    return data;
}

BulletTestReportData report_data_from(const BulletTestReport& report) {
    BulletTestReportData data;
    data.discipline = report.discipline;
    data.shots = report.shots;
    data.scores = report.scores;
    data.comment = report.comment;
    data.date = report.date;
    data.decimals = report.decimals;
    data.inner_ten_list = report.inner_tens;
    return data;
}

// The results only reach the console: report failures never reach the user.
void StationReportWriter::make_report(const SessionReport& report) {
    halvik::make_report(report_data_from(report), utf8_path(report.filename), opener_);
}

void StationReportWriter::make_bullet_test_report(const BulletTestReport& report) {
    halvik::make_bullet_test_report(report_data_from(report), utf8_path(report.filename),
                                    histogram_, opener_);
}

void StationReportWriter::print_shots_report(const ShotsPrintout& printout) {
    halvik::print_shots_report(printout.title, printout.shot_values, printout.shots,
                               utf8_path(printout.filename), printout.X_scale, printout.Y_scale,
                               printout.caliber, opener_, printout.covariances,
                               printout.line_scores);
}

}  // namespace halvik

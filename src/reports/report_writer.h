#pragma once
// The reports as the session hands them off: the session's records turned into report data.

#include "reports/bullet_test_report.h"
#include "reports/file_opener.h"
#include "reports/histogram.h"
#include "reports/session_report.h"
#include "session/session_services.h"

namespace halvik {

class StationReportWriter final : public ReportWriter {
  public:
    StationReportWriter(HistogramRenderer& histogram, FileOpener& opener)
        : histogram_(histogram), opener_(opener) {}

    ReportOutcome make_report(const SessionReport& report) override;
    ReportOutcome make_bullet_test_report(const BulletTestReport& report) override;
    ReportOutcome print_shots_report(const ShotsPrintout& printout) override;

  private:
    HistogramRenderer& histogram_;
    FileOpener& opener_;
};

}  // namespace halvik

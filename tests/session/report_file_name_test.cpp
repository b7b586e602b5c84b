// The report's proposed file name is built from outside texts (the shooter name of the range
// master's "init" message): it must stay one name inside the folder the dialog opens in.

#include <gtest/gtest.h>

#include "session/session.h"
#include "session/session_fakes.h"

namespace halvik::testing {
namespace {

TEST(ReportFileName, a_shooter_name_with_separators_proposes_one_safe_name) {
    FakeStation station;
    station.main.settings.shooter_name = "../Ann/\x01x";
    station.prompter.saved_files.otherwise = "/tmp/out.pdf";
    Session& s = station.open_window().session();
    s.add_shot(10.5, 1.0);
    s.report();
    s.print_shots();
    const std::string safe = "___Ann__x_airrifle_17-Dec-2026";
    ASSERT_EQ(station.prompter.file_dialogs.size(), 2u);
    for (const FileDialog& dialog : station.prompter.file_dialogs) {
        EXPECT_EQ(dialog.proposed_name, safe);
    }
    // The report itself still names the shooter as given.
    ASSERT_EQ(station.reports.reports.size(), 1u);
    EXPECT_EQ(station.reports.reports[0].name, "../Ann/\x01x");
}

}  // namespace
}  // namespace halvik::testing

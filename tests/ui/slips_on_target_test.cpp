// A shooter's slips and the station's quiet failures, on the virtual target: a practice opened
// while the station still connects, removing the latest shot while shots keep coming, the
// diagnostics window while shot frames arrive, and failures that must be told in the window
// the shooter is looking at.

#include "ui/target_station_fixture.h"

#include <QTest>

#include "session/session.h"
#include "ui/diagnostic_window.h"
#include "ui/main_window_view.h"
#include "ui/settings_window.h"

namespace halvik::testing {
namespace {

using namespace std::chrono_literals;

QString latest_score(ShootingWindow& window) {
    return qobject_cast<QLabel*>(window.element(Element::LatestScore))->text();
}

class SlipsOnTarget : public StationOnTarget {};

TEST_F(SlipsOnTarget, a_practice_opened_while_connecting_is_armed_when_the_target_is_found) {
    launch_station();
    bool opened_while_connecting = false;
    QTimer::singleShot(30, [&] {
        opened_while_connecting = !station->connection_done();
        QTest::keyClick(windows.main_window(), 'r');
    });
    ASSERT_TRUE(eventually([&] { return station->connection_done(); }, 20s, run_events));
    ASSERT_TRUE(opened_while_connecting);
    ShootingWindow* window = shooting_window();
    ASSERT_NE(window, nullptr);

    EXPECT_TRUE(target->wait_for("x", 1, 3.0));
    EXPECT_TRUE(target->wait_for("k " + std::to_string(window->logic().session().current_treshold),
                                 1, 3.0));
    EXPECT_EQ(window->status_label()->text(), "Ready");
    EXPECT_TRUE(window->status_label()->styleSheet().contains("green"));
    ASSERT_TRUE(fire(1.0, -1.0));

    prompter.choices.push_back(1);  // "clear them"
    button_with_text(*window, "QUIT")->click();
    QtMainWindowView& main = *windows.main_window();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.info_label()->text(), "Connected");
    EXPECT_TRUE(main.info_label()->styleSheet().contains("green"));
}

TEST_F(SlipsOnTarget, removing_the_latest_shot_takes_the_one_latest_when_asked) {
    start_station();
    QTest::keyClick(windows.main_window(), 'r');
    ShootingWindow* window = shooting_window();
    ASSERT_NE(window, nullptr);
    Session& session = window->logic().session();
    ASSERT_TRUE(fire(0.0, 0.0));
    const QString first = latest_score(*window);
    ASSERT_TRUE(fire(4.0, 4.0));
    ASSERT_NE(latest_score(*window), first);

    // The big number follows the removal to the shot before.
    prompter.texts = {""};
    QTest::keyClicks(window, "X");
    ASSERT_EQ(session.all_shots.size(), 1U);
    EXPECT_EQ(latest_score(*window), first);

    // A shot that arrives while the dialog is open is not the one removed.
    double arrived = -1;
    prompter.while_asking = [&] {
        ASSERT_TRUE(fire(-5.0, 3.0));
        arrived = session.all_shots.back();
    };
    prompter.texts = {""};
    QTest::keyClicks(window, "X");
    prompter.while_asking = {};
    EXPECT_EQ(session.all_shots, std::vector<double>{arrived});
    EXPECT_NE(latest_score(*window), first);

    // Removing the only shot leaves the big number empty.
    prompter.texts = {""};
    QTest::keyClicks(window, "X");
    EXPECT_TRUE(session.all_shots.empty());
    EXPECT_EQ(latest_score(*window), "");
}

// A target whose shooting window was left open keeps sending its automatic shots; while the
// diagnostics window is open their 10-byte frames come between the 6-byte records, and six
// bytes of a frame once read as a temperature of 1846.59 (its third capture, 7870 counts).
TEST_F(SlipsOnTarget, diagnostics_show_only_whole_records_while_shot_frames_arrive) {
    target->with([](sim::FirmwareModel& m) { return m.diagnostic_period_s = 0.05; });
    start_station();
    QTest::keyClick(windows.main_window(), 'r');
    ASSERT_NE(shooting_window(), nullptr);
    const double now = target->now();
    target->with([now](sim::FirmwareModel& m) {
        m.set_auto_interval(0.4, now);
        return 0;
    });
    button_with_text(*shooting_window(), "QUIT")->click();  // the target goes on shooting

    button_with_text(*windows.main_window(), "SETTINGS")->click();
    visible_top_level<Settings>()->button("DIAGNOSE")->click();
    auto* window = visible_top_level<Diagnostic_window>();
    ASSERT_NE(window, nullptr);
    // Every reading shown, until some refreshes have met a frame and some have not.
    std::vector<std::string> shown;
    const char* kFrameMet = "A shot frame among the diagnostic records";
    eventually(
        [&] {
            const std::string text = window->temperature_label()->text().toStdString();
            if (text != "temperature:" && (shown.empty() || shown.back() != text)) {
                shown.push_back(text);
            }
            return console.count(kFrameMet) >= 3 && !shown.empty();
        },
        20s, run_events);  // about 8 s on an idle machine: frames meet a refresh by chance
    EXPECT_GE(console.count(kFrameMet), 3)
        << "too few frames came during a refresh: the test shows little";
    ASSERT_FALSE(shown.empty());
    for (const std::string& text : shown) EXPECT_EQ(text, "Temperature:22.00");
    window->close();
}

TEST_F(SlipsOnTarget, failures_are_told_in_the_window_in_sight) {
    start_station();
    QTest::keyClick(windows.main_window(), 'r');
    ShootingWindow* window = shooting_window();
    ASSERT_NE(window, nullptr);
    QLabel& status = *window->status_label();

    // A reading far outside a room's temperatures: the warning in red, not on green.
    target->with([](sim::FirmwareModel& m) { return m.temp_reading = 600; });
    ASSERT_TRUE(fire(1.0, 1.0));
    EXPECT_EQ(status.text(), "check temperature sensor");
    EXPECT_TRUE(status.styleSheet().contains("red"));

    // A report that no viewer opens, and one that cannot be written.
    const struct {
        std::filesystem::path file;
        bool viewer_starts;
        const char* told;
    } reports[] = {
        {dir.root() / "report.pdf", false, "Report saved, but it could not be opened: report.pdf"},
        {dir.root() / "no such folder" / "report.pdf", true, "Report not saved: report.pdf"},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.told);
        prompter.saved_files.otherwise = r.file.string();
        opener.viewer_starts = r.viewer_starts;
        button_with_text(*window, "SAVE \nPDF")->click();
        EXPECT_EQ(status.text(), r.told);
        EXPECT_TRUE(status.styleSheet().contains("red"));
    }
}

// No target at all: a practice opens and says so, on red.
TEST_F(SlipsOnTarget, a_practice_without_a_target_says_no_target) {
    std::filesystem::remove_all(dir.data_dir());
    start_station();
    QtMainWindowView& main = *windows.main_window();
    ASSERT_EQ(main.info_label()->text(), "No Target");
    QTest::keyClick(&main, 'r');
    ShootingWindow* window = shooting_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->status_label()->text(), "No target");
    EXPECT_TRUE(window->status_label()->styleSheet().contains("red"));
}

}  // namespace
}  // namespace halvik::testing

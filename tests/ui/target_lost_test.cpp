// Match day with the target gone (a Bluetooth target out of range, a cable pulled): every key
// and button of the main, practice, match and shooting windows keeps the station running with a
// window on the screen, the loss is shown at once, and it goes when the target returns; CENTER
// GROUP and RESET just as the target drops still open their new window.

#include "ui/target_station_fixture.h"

#include <QTest>
#include <chrono>

#include "ui/main_window_view.h"
#include "ui/match_settings_dialog.h"
#include "ui/practise_settings_dialog.h"

namespace halvik::testing {
namespace {

using namespace std::chrono_literals;

bool a_window_is_visible() {
    for (auto* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && (qobject_cast<QtMainWindowView*>(top) != nullptr ||
                                 qobject_cast<ShootingWindow*>(top) != nullptr)) {
            return true;
        }
    }
    return false;
}

class TargetLost : public StationOnTarget {
  protected:
    // Starts the station, lets the target vanish and waits until the station has seen it.
    void lose_the_target() {
        start_station();
        target->vanish();
        ASSERT_TRUE(eventually([&] { return !target->present(); }, 3s, run_events));
        QtMainWindowView& main = *windows.main_window();
        // Ticks run at their real period here: the loss is shown well within 2 s.
        ASSERT_TRUE(
            eventually([&] { return main.info_label()->text() == "No Target"; }, 2s, run_events));
        EXPECT_TRUE(main.info_label()->styleSheet().contains("red"));
        // The failed reopen has been tried a few times: each failed tick counts one more slip.
        ASSERT_TRUE(
            eventually([&] { return station->mainwindow().target.connection_slip_counter >= 3; },
                       3s, run_events));
    }
    // Closes an open shooting window with its QUIT button; the main window comes back.
    void quit_shooting_window() {
        if (ShootingWindow* window = shooting_window(); window && window->isVisible()) {
            button_with_text(*window, "QUIT")->click();
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(windows.main_window()->isVisible());
    }
};

TEST_F(TargetLost, every_key_and_button_keeps_the_station_running_with_a_window) {
    lose_the_target();
    QtMainWindowView& main = *windows.main_window();

    // The main window's keys open a practice that says there is no target.
    for (char key : {'r', 'p'}) {
        SCOPED_TRACE(key);
        QTest::keyClick(&main, key);
        ASSERT_TRUE(a_window_is_visible());
        ShootingWindow* window = shooting_window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->status_label()->text(), "Connection lost");
        EXPECT_TRUE(window->element(Element::ConnectionLost)->isVisible());
        quit_shooting_window();
    }

    // MATCH and START MATCH: no window, and the main window says why.
    button_with_text(main, "MATCH")->click();
    auto* match = visible_top_level<Match_settings>();
    ASSERT_NE(match, nullptr);
    match->start_button()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shooting_window() == nullptr || !shooting_window()->isVisible());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.bottom_label()->text().startsWith("No target: the match cannot start"));

    // PRACTISE and AMMUNITION TEST, each with its dialog's START.
    for (const char* button : {"PRACTISE", "AMMUNITION TEST"}) {
        SCOPED_TRACE(button);
        button_with_text(main, button)->click();
        auto* dialog = visible_top_level<Practise_settings>();
        ASSERT_NE(dialog, nullptr);
        dialog->start_button()->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(a_window_is_visible());
        ShootingWindow* window = shooting_window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->status_label()->styleSheet().contains("red"));
        quit_shooting_window();
    }

    // Every key of the shooting window, D and its RESET among them, then every button.
    QTest::keyClick(&main, 'r');
    for (const char* key :
         {"h", "r", "1", "2", "a", "D", "D", "p", "X", "f", "s", "c", "C", "T", " ", "l", "b"}) {
        SCOPED_TRACE(key);
        ShootingWindow* window = shooting_window();
        ASSERT_NE(window, nullptr);
        QTest::keyClicks(window, key);
        QCoreApplication::processEvents();
        ASSERT_TRUE(a_window_is_visible());
    }
    for (const char* button :
         {"-", "+", "FEED", "SIGHTERS\nON", "CENTER \nGROUP", "SAVE \nPDF", "RESET", "QUIT"}) {
        SCOPED_TRACE(button);
        ShootingWindow* window = shooting_window();
        ASSERT_NE(window, nullptr);
        if (QPushButton* b = button_with_text(*window, button)) b->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(a_window_is_visible());
    }
    EXPECT_TRUE(main.isVisible());  // QUIT went back to the main window
}

TEST_F(TargetLost, a_practice_shows_the_loss_at_once_and_its_end_and_survives_reset) {
    start_station();
    QTest::keyClick(windows.main_window(), 'r');
    ShootingWindow* window = shooting_window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(fire(1.0, 2.0));

    target->vanish();
    QWidget* sign = window->element(Element::ConnectionLost);
    ASSERT_TRUE(eventually([&] { return sign->isVisible(); }, 2s, run_events));
    EXPECT_EQ(window->status_label()->text(), "Connection lost");
    EXPECT_TRUE(window->status_label()->styleSheet().contains("red"));
    // Large over the black face: as tall as the phase signs, not a line of small print.
    EXPECT_GT(sign->height(), window->element(Element::ShotCounter)->height());
    // RESET with the target gone still leaves a window on the screen.
    button_with_text(*window, "RESET")->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(a_window_is_visible());
    window = shooting_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(console.count("Connection lost"), 1);

    target->come_back();
    sign = window->element(Element::ConnectionLost);
    ASSERT_TRUE(eventually([&] { return !sign->isVisible(); }, 5s, run_events));
    EXPECT_EQ(window->status_label()->text(), "Connected");
    EXPECT_EQ(windows.main_window()->info_label()->text(), "Connected");
    EXPECT_EQ(console.count("Connection lost"), 1);  // one line per change, not per tick
    EXPECT_EQ(console.count("Reconnected"), 1);
}

// The target drops out the moment before CENTER GROUP or RESET, before any tick has seen it:
// the new window's first write to the target fails, and the window opens all the same.
TEST_F(TargetLost, center_group_and_reset_as_the_target_drops_leave_a_window) {
    start_station();
    QTest::keyClick(windows.main_window(), 'r');
    ASSERT_NE(shooting_window(), nullptr);
    ASSERT_TRUE(fire(1.0, 2.0));
    ASSERT_TRUE(fire(2.0, 1.0));
    for (const char* button : {"CENTER \nGROUP", "RESET"}) {
        SCOPED_TRACE(button);
        target->vanish();
        // No events meanwhile: the poll tick must not notice the loss first.
        eventually([&] { return !target->present(); }, 3s);  // sleeping, not running events
        ASSERT_FALSE(target->present());
        button_with_text(*shooting_window(), button)->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(a_window_is_visible());
        ASSERT_NE(shooting_window(), nullptr);
        EXPECT_TRUE(shooting_window()->isVisible());
        target->come_back();
        ASSERT_TRUE(
            eventually([&] { return shooting_window()->status_label()->text() == "Connected"; }, 5s,
                       run_events));
    }
}

}  // namespace
}  // namespace halvik::testing

// The coach's view against the virtual target: the statistics panel after 5 and 12 shots the
// target fires, replay back to shot 3 and a shot arriving meanwhile that brings the window back
// to live. With HALVIK_SCREENSHOT_DIR set the window with its statistics, and with the follow
// zoom, is also kept there.

#include "ui/target_station_fixture.h"

#include <QGridLayout>
#include <QTest>
#include <cstdlib>

#include "session/group_statistics.h"

namespace halvik::testing {
namespace {

using namespace std::chrono_literals;

class CoachViewOnTarget : public StationOnTarget {
  protected:
    QString panel() {
        return qobject_cast<QLabel*>(shooting_window()->element(Element::StatisticsPanel))->text();
    }
    bool marked(int row, int column) {
        for (QLabel* cell : shooting_window()->cells()) {
            auto* grid = qobject_cast<QGridLayout*>(cell->parentWidget()->layout());
            int r = -1, c = -1, rs = 0, cs = 0;
            grid->getItemPosition(grid->indexOf(cell), &r, &c, &rs, &cs);
            if (r == row && c == column) return cell->styleSheet().contains("yellow");
        }
        return false;
    }
};

TEST_F(CoachViewOnTarget, statistics_after_5_and_12_shots_and_replay_back_to_live) {
    start_station();
    QTest::keyClick(windows.main_window(), 'r');
    ShootingWindow* window = shooting_window();
    ASSERT_NE(window, nullptr);
    window->show();
    QTest::keyClick(window, 'G');
    ASSERT_TRUE(window->element(Element::StatisticsPanel)->isVisible());

    // Five shots around (2, -1): the mean point lies there.
    const double xs[12] = {1, 3, 2, 2, 2, 1.5, 2.5, 2, 2, 3, 1, 2};
    const double ys[12] = {-1, -1, 0, -2, -1, -1, -1, 0.5, -2.5, 0, -2, -1};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(fire(xs[i], ys[i])) << "shot " << i + 1;
    EXPECT_TRUE(panel().contains("STRING 1: 5 shots")) << panel().toStdString();
    EXPECT_TRUE(panel().contains("SESSION: 5 shots"));
    const GroupStatistics five = group_statistics(window->logic().session().shots);
    EXPECT_NEAR(five.mean[0], 2.0, 0.3);  // the target locates within a few tenths
    EXPECT_NEAR(five.mean[1], -1.0, 0.3);
    EXPECT_TRUE(panel().contains(QString::asprintf("Mean radius %.2f mm", five.mean_radius)));
    EXPECT_TRUE(panel().contains("95%: x"));

    for (int i = 5; i < 12; ++i) ASSERT_TRUE(fire(xs[i], ys[i])) << "shot " << i + 1;
    EXPECT_TRUE(panel().contains("STRING 2: 2 shots"));
    EXPECT_TRUE(panel().contains("SESSION: 12 shots"));
    const GroupStatistics twelve = group_statistics(window->logic().session().shots);
    EXPECT_TRUE(panel().contains(QString::asprintf("SD x %.2f mm", *twelve.sd_x)));
    if (const char* pictures = std::getenv("HALVIK_SCREENSHOT_DIR")) {
        window->grab().save(QString(pictures) + "/shooting-window-statistics.png", "PNG");
        QTest::keyClick(window, 'Z');  // and once more with the face following the string
        window->grab().save(QString(pictures) + "/shooting-window-follow-zoom.png", "PNG");
        QTest::keyClick(window, 'Z');
    }

    // Replay: Home, then forward to shot 3; the face, the board and the figures are of 1..3.
    QTest::keyClick(window, Qt::Key_Home);
    QTest::keyClick(window, Qt::Key_Right);
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(window->logic().replay_position(), 3);
    EXPECT_TRUE(marked(0, 3));
    EXPECT_TRUE(panel().contains("SESSION: 3 shots"));
    EXPECT_TRUE(window->element(Element::ReplaySign)->isVisible());

    // A shot arrives: recorded as always, and the window is live again.
    ASSERT_TRUE(fire(0.0, 0.0));
    EXPECT_EQ(window->logic().replay_position(), std::nullopt);
    EXPECT_FALSE(marked(0, 3));
    EXPECT_FALSE(window->element(Element::ReplaySign)->isVisible());
    EXPECT_TRUE(panel().contains("SESSION: 13 shots"));
    EXPECT_EQ(window->logic().session().shot_counter, 13);
    EXPECT_FALSE(qobject_cast<QLabel*>(window->element(Element::ShotDirection))->text().isEmpty());
}

// A standalone match of 60 s on the target: the poll tick counts its time down in the time
// box, red once less than a minute is left. The station's clock runs ten times as fast and the
// tick comes every 2 s of it, so the time left is read at the first tick after 30 s.
TEST_F(CoachViewOnTarget, time_left_after_30_s_of_a_60_s_match) {
    start_station();
    MainWindow& main = station->mainwindow();
    main.settings.match_discipline = "airrifle";
    main.settings.match_time = 60;
    main.settings.sighter_time = 600;
    station->open_match();
    ShootingWindow* window = shooting_window();
    ASSERT_NE(window, nullptr);
    window->show();
    general_match& logic = window->logic();
    logic.on_button(Button::StartSighters);
    logic.on_button(Button::EndSighters);
    logic.on_button(Button::StartMatch);
    ASSERT_EQ(main.status.load(), AppStatus::MATCH);
    ASSERT_TRUE(fire(1.0, -1.0));

    auto label = [&](Element e) {
        return qobject_cast<QLabel*>(window->element(e))->text().toStdString();
    };
    ASSERT_TRUE(eventually([&] { return clock.now() - logic.start_time >= 30; }, 10s, run_events));
    const std::string at_30 = label(Element::Time);
    ASSERT_TRUE(eventually([&] { return label(Element::Time) != at_30; }, 1s, run_events));
    const double elapsed = std::floor(clock.now() - logic.start_time);
    const std::string shown = label(Element::Time);
    // The tick that just ran saw 30 or 31 s gone (tolerating one tick of the fast clock).
    EXPECT_TRUE(shown == elapsed_text(60 - elapsed) || shown == elapsed_text(61 - elapsed) ||
                shown == elapsed_text(62 - elapsed))
        << shown << " at " << elapsed << " s";
    EXPECT_EQ(shown.rfind("0:0:", 0), 0U) << shown;
    EXPECT_EQ(label(Element::TimeTitle), "TIME LEFT");
    EXPECT_TRUE(window->element(Element::Time)->styleSheet().contains("red"));
    EXPECT_EQ(main.status.load(), AppStatus::MATCH);
    EXPECT_EQ(logic.session().shot_counter, 1);
}

}  // namespace
}  // namespace halvik::testing

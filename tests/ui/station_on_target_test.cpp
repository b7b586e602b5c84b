// The whole station on the desktop against the virtual target on a pseudo-terminal: start-up,
// key "r" opens air-rifle practice in a real shooting window, and a shot the target fires
// arrives in that window's session through the poll tick and the acceptance pipeline.

#include "ui/target_station_fixture.h"

namespace halvik::testing {
namespace {

using namespace std::chrono_literals;

TEST(StationOnTargetUi, key_r_opens_practice_and_a_fired_shot_is_scored) {
    ensure_qapplication();
    TempDataDir dir;
    ConsoleCapture console;
    sim::SimOptions options;
    options.link_path = (dir.root() / "ttyTARGET").string();
    options.seed = 11;
    sim::TargetSim target(options);
    target.start();
    std::filesystem::create_directories(dir.data_dir());
    write_last_port(dir.data_dir(), options.link_path);

    ShortenedClock clock = quick_event_loop_clock();
    QtSerialPortFactory factory;
    ScriptedPrompter prompter;
    NoFileOpener opener;
    QtStationWindows windows;
    QtStationParts parts;
    ChartHistogramRenderer histogram;
    {
        Station station({factory, clock, prompter, [] { return std::vector<std::string>{}; },
                         parts.scheduler, parts.ui_poster, histogram, &opener},
                        windows);
        station.start();
        ASSERT_TRUE(eventually([&] { return station.connection_done(); }, 30s, run_events));
        ASSERT_EQ(station.mainwindow().target.connection_status, true);

        station.key_pressed("r");
        auto* window = qobject_cast<ShootingWindow*>(windows.shooting_window());
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(windows.main_window()->isVisible());
        EXPECT_EQ(station.mainwindow().status, AppStatus::PRACTISE);
        EXPECT_TRUE(target.wait_for("x", 1, 2.0));  // the target learns a window is open

        Session& session = window->logic().session();
        target.shot(0.5, -0.3);
        ASSERT_TRUE(eventually([&] { return !session.shots.empty(); }, 10s, run_events))
            << "no shot arrived";
        EXPECT_NEAR(session.shots.front()[0], 0.5, 0.3);
        EXPECT_NEAR(session.shots.front()[1], -0.3, 0.3);
        EXPECT_EQ(session.all_shots.size(), 1U);
        EXPECT_GE(session.all_shots.front(), 10.0);  // near the centre of the air-rifle face

        // A new target ("n"): connected afresh, and the session's threshold sent to it again.
        target.clear_received();
        station.mainwindow().status = AppStatus::RECONNECTING;
        EXPECT_EQ(station.connect_new_target(), "success");
        EXPECT_EQ(target.count("g"), 1);
        EXPECT_EQ(target.count("c"), 1);
        EXPECT_TRUE(target.wait_for("k " + std::to_string(session.current_treshold), 1, 2.0));
        EXPECT_EQ(session.current_treshold, station.mainwindow().settings.sensitivity);

        station.on_closing();
        windows.delete_windows();
    }
    EXPECT_TRUE(console.contains("byebye"));
}

}  // namespace
}  // namespace halvik::testing

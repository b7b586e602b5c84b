// The station's start-up, window operations and shutdown, with windows that record.

#include "ui/station_fixture.h"

#include <filesystem>
#include <fstream>

#include "core/console.h"
#include "range_link/range_link.h"
#include "support/full_disk.h"
#include "support/recording_shooting_window.h"

namespace halvik::testing {
namespace {

// The base constructor receives a reference to a member that does not exist yet, since bases are
// built before members. That holds only because StationOn merely stores the reference: a call on
// the windows from its constructor would touch an unbuilt object.
class StationTest : public StationOn<RecordingStationWindows> {
  protected:
    StationTest() : StationOn(windows) {}
    RecordingStationWindows windows;
};

// Takes start-up in its two steps. start_window builds the main window and hooks up its view;
// connect_and_start_ticks then searches for a target. With listed_ports empty the search has
// nothing to try, so the label goes from yellow to red, and the connection still counts as done:
// "done" means the search has ended, not that a target was found.
TEST_F(StationTest, start_up_without_a_target_shows_no_target_and_starts_no_listeners) {
    Station& s = make_station();
    s.mainwindow().settings.calibrated = true;  // start-up resets both
    s.mainwindow().target.fw_version = 1500;
    s.start_window();
    EXPECT_EQ(windows.events, std::vector<std::string>{"build"});
    EXPECT_FALSE(s.mainwindow().settings.calibrated);
    EXPECT_EQ(s.mainwindow().target.fw_version, 0);
    EXPECT_EQ(s.mainwindow().view, &windows.view);
    s.connect_and_start_ticks();
    EXPECT_EQ(windows.view.info_labels,
              (std::vector<std::string>{"Connecting on yellow", "No Target on red"}));
    EXPECT_TRUE(s.connection_done());
    // line_index gives -1 for a text that was never printed, so this asserts absence.
    EXPECT_EQ(line_index(console, "starting listeners"), -1);
    EXPECT_FALSE(s.mainwindow().listener_running);
    // No server frame without remote control.
    EXPECT_EQ(windows.events, std::vector<std::string>{"build"});
}

TEST_F(StationTest, start_up_shows_in_the_main_window_which_settings_were_reset) {
    std::filesystem::create_directories(dir.data_dir());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the station is made. Two values are bad: "bright" on the eighth line, where a
    // brightness belongs, and 1e300 as the scale, a number that parses but lies outside 1 to 1000.
    std::ofstream(dir.data_dir() / "settings_v46.txt")
        << "True\nFalse\nTrue\nAnna\nClub\nb.txt\nW\nbright\n10.0.0.5\nFalse\n3\n5\nTrue\n"
           "1e300\n99\nTrue\nTrue";
    Station& s = make_station();
    s.start_window();
    // Both repairs arrive as one warning with a line each, so the shooter has a single message to
    // close.
    EXPECT_EQ(windows.view.warnings,
              std::vector<std::string>{"Settings file damaged, reset to defaults: brightness\n"
                                       "Settings: scale 1e300 is outside 1 to 1000, reset to 100"});
    // Repair goes value by value: the scale falls back to 100 while the lane and the name from the
    // same file survive.
    EXPECT_DOUBLE_EQ(s.mainwindow().settings.scale, 100);
    EXPECT_EQ(s.mainwindow().settings.lane, 3);
    EXPECT_EQ(s.mainwindow().settings.shooter_name, "Anna");
}

TEST_F(StationTest, start_up_with_good_settings_shows_no_warning) {
    Station& s = make_station();
    s.start_window();
    EXPECT_TRUE(windows.view.warnings.empty());
}

// A data folder that is full at start: the station starts on the repaired settings and tells
// the failed save in the main window; later failures go to the window the shooter looks at.
TEST_F(StationTest, a_full_data_folder_is_told_in_the_window_in_view_and_the_start_goes_on) {
    // The disk is mounted on the data directory before the station exists and filled before
    // start_window, so the save during start-up is the one that fails. Where no such disk can be
    // mounted the test is skipped, not failed.
    FullDisk disk(dir.data_dir());
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    disk.fill();
    Station& s = make_station();
    s.start_window();
    ASSERT_EQ(windows.view.messages.size(), 1u);
    // rfind with position 0 can match only at the very start, so this is a prefix test; the rest
    // of the message, which may vary with the system, is left open and printed on failure.
    EXPECT_EQ(windows.view.messages[0].rfind("Cannot save the settings: ", 0), 0u)
        << windows.view.messages[0];

    MainWindow& mw = s.mainwindow();
    RecordingShootingWindow shooting;
    // Setting practise_window is what redirects the report. The main window's message count, still
    // 1 afterwards, shows that the second failure was not told in both places.
    mw.practise_window = &shooting;
    mw.write_failures.report(WriteKind::backup, "Cannot write the backup file");
    EXPECT_EQ(shooting.status_text, "Cannot write the backup file");
    EXPECT_EQ(shooting.status_colour, "red");
    EXPECT_EQ(windows.view.messages.size(), 1u);
    // The recording window is a local that dies with this test body, while the station lives on in
    // the fixture until teardown. The pointer has to be cleared first or it would dangle.
    mw.practise_window = nullptr;
}

TEST_F(StationTest, start_up_with_remote_control_starts_listeners_before_the_search) {
    Station& s = make_station();
    allow_remote_control(s);
    // The two lines work as a pair: listed_ports names the port for the search, and the factory
    // supplies the fake behind that name.
    listed_ports = {"/dev/ttyS0"};
    factory.add("/dev/ttyS0");  // a port that never answers
    s.start_window();
    EXPECT_TRUE(s.mainwindow().listener_running);
    s.connect_and_start_ticks();
    const int listeners = line_index(console, "starting listeners");
    const int search = line_index(console, "No last port file");
    // Presence is asserted before order, because a missing line has index -1 and would pass as
    // "earlier" than any other.
    ASSERT_GE(listeners, 0);
    ASSERT_GE(search, 0);
    EXPECT_LT(listeners, search);
    EXPECT_EQ(windows.view.messages.front(), "Checking port /dev/ttyS0");
    EXPECT_EQ(windows.events, (std::vector<std::string>{"build", "server frame"}));
    EXPECT_EQ(windows.view.server_status, "NO SERVER");

    s.on_closing();
    EXPECT_FALSE(s.mainwindow().listener_running);
    EXPECT_FALSE(s.mainwindow().settings.allow_ip);
    const int no_serial = line_index(console, "no serial");
    const int closing = line_index(console, "Closing IP connections, and killing all threads");
    const int bye = line_index(console, "byebye");
    // These comparisons also prove presence: search is at least 0, so a missing "no serial" at -1
    // would fail here, and the same holds down the chain to "byebye".
    EXPECT_LT(search, no_serial);
    EXPECT_LT(no_serial, closing);
    EXPECT_LT(closing, bye);
    EXPECT_EQ(windows.events.back(), "destroy");
}

// The counterpart of the shutdown above, which had no port attached: here the port is closed and
// dropped from the target, and "no serial" must not be printed.
TEST_F(StationTest, shutdown_closes_the_target_port) {
    Station& s = make_station();
    s.start_window();
    auto port = connect_port(s);
    s.on_closing();
    EXPECT_FALSE(port->is_open());
    EXPECT_EQ(s.mainwindow().target.port_count(), 0u);
    EXPECT_EQ(line_index(console, "no serial"), -1);
    EXPECT_GE(line_index(console, "byebye"), 0);
}

// Refusal must leave no trace: no hidden main window, no shooting window and no change of status,
// or the shooter would be stuck without a usable window.
TEST_F(StationTest, a_match_needs_an_open_port) {
    Station& s = make_station();
    s.start_window();
    s.open_match();
    s.open_ip_match();
    EXPECT_EQ(windows.events, std::vector<std::string>{"build"});
    EXPECT_EQ(s.mainwindow().status, AppStatus::MAIN);
    EXPECT_TRUE(windows.main_shown);
}

TEST_F(StationTest, standalone_and_remote_matches_take_discipline_decimals_and_times) {
    Station& s = make_station();
    s.start_window();
    auto port = connect_port(s);
    Settings_data& settings = s.mainwindow().settings;
    settings.airpistol_decimals = true;
    settings.airrifle_decimals = true;
    settings.smallbore_rifle_decimals = true;
    // Starting values that differ from the 6000 and 900 expected at the end, so the replacement
    // can be seen.
    settings.match_time = 15;
    settings.sighter_time = 15;
    settings.is_practise = true;

    struct Case {
        const char* discipline;
        bool remote;
        bool decimals;
        AppStatus status;
    };
    // Decimals depend on the discipline and its own setting. 50m_pistol expects false although
    // airpistol_decimals is on, and 50m_3positions expects false although smallbore_rifle_decimals
    // is on, while 50m_rifle follows that one and expects true.
    const std::vector<Case> cases = {
        {"50m_pistol", false, false, AppStatus::MATCH_WAIT_SIGHTERS},
        {"airrifle", false, true, AppStatus::MATCH_WAIT_SIGHTERS},
        {"50m_3positions", false, false, AppStatus::MATCH_WAIT_SIGHTERS},
        {"50m_rifle", true, true, AppStatus::IP_MATCH_WAIT_SIGHTERS},
        {"rapid_SP", true, false, AppStatus::IP_MATCH_WAIT_SIGHTERS},
    };
    for (const Case& c : cases) {
        windows.events.clear();
        settings.match_discipline = c.discipline;
        // Bytes left over from before the match; opening it must empty the input, or they could be
        // read as part of the new match's data.
        port->feed("stale");
        if (c.remote) {
            s.open_ip_match();
        } else {
            s.open_match();
        }
        EXPECT_EQ(windows.events, (std::vector<std::string>{
                                      "hide", std::string("shooting window ") + c.discipline}))
            << c.discipline;
        EXPECT_EQ(port->pending_input(), 0U) << c.discipline;
        EXPECT_EQ(s.mainwindow().discipline, c.discipline);
        EXPECT_EQ(s.mainwindow().decimals, c.decimals) << c.discipline;
        EXPECT_EQ(s.mainwindow().status, c.status) << c.discipline;
        EXPECT_FALSE(settings.is_practise);
    }
    // Only the remote match replaces the standalone times.
    EXPECT_EQ(settings.match_time, 6000);
    EXPECT_EQ(settings.sighter_time, 900);

    // The two small-bore rifle disciplines each follow their own setting.
    settings.smallbore_rifle_decimals = false;
    // The settings are now opposite to each other, so a mix-up of the two, or one setting shared
    // by both disciplines, fails in at least one of the rounds.
    settings.smallbore_rifle_3positions_decimals = true;
    for (const auto& [discipline, decimals] : std::vector<std::pair<std::string, bool>>{
             {"50m_3positions", true}, {"50m_rifle", false}}) {
        settings.match_discipline = discipline;
        s.open_match();
        EXPECT_EQ(s.mainwindow().decimals, decimals) << discipline;
    }
}

// Runs the phase step by hand, without a timer. The same pending command is tried three times:
// remote control off, then on but during practice, then on in MAIN. Only the last opens the match
// and resets the command to NOTHING, so it is not carried out again. The port is attached because
// a match does not open without one.
TEST_F(StationTest, the_tick_opens_a_remote_match_only_in_main_with_remote_control) {
    Station& s = make_station();
    s.start_window();
    connect_port(s);
    MainWindow& mw = s.mainwindow();
    mw.settings.match_discipline = "airrifle";

    mw.listener_command = ListenerCommand::START_IP_MATCH;
    s.tick().match_phases->run_phases();  // remote control off: the command waits
    EXPECT_EQ(mw.listener_command, ListenerCommand::START_IP_MATCH);
    mw.settings.allow_ip = true;
    mw.status = AppStatus::PRACTISE;
    s.tick().match_phases->run_phases();
    EXPECT_EQ(mw.listener_command, ListenerCommand::START_IP_MATCH);
    mw.status = AppStatus::MAIN;
    s.tick().match_phases->run_phases();
    EXPECT_EQ(mw.listener_command, ListenerCommand::NOTHING);
    EXPECT_EQ(mw.status, AppStatus::IP_MATCH_WAIT_SIGHTERS);
    EXPECT_EQ(windows.events.back(), "shooting window airrifle");
}

TEST_F(StationTest, keys_r_and_p_open_rifle_and_pistol_practice_and_reopen_keeps_the_discipline) {
    Station& s = make_station();
    s.start_window();
    MainWindow& mw = s.mainwindow();
    mw.settings.airrifle_decimals = true;
    mw.settings.airpistol_decimals = false;
    s.key_pressed("r");
    EXPECT_EQ(mw.settings.practise_discipline, "airrifle");
    EXPECT_EQ(mw.discipline, "airrifle");
    EXPECT_TRUE(mw.decimals);
    EXPECT_EQ(mw.status, AppStatus::PRACTISE);
    EXPECT_TRUE(mw.settings.is_practise);
    s.key_pressed("p");
    EXPECT_EQ(mw.discipline, "airpistol");
    EXPECT_FALSE(mw.decimals);
    s.key_pressed("x");  // no other key opens anything

    // Status and flag are put back so that reopen_practise has to set both itself. The discipline
    // is left alone and must still be the air pistol chosen by "p".
    mw.status = AppStatus::MAIN;
    mw.settings.is_practise = false;
    windows.events.clear();
    s.reopen_practise();
    EXPECT_EQ(windows.events, std::vector<std::string>{"shooting window airpistol"});
    EXPECT_EQ(mw.status, AppStatus::PRACTISE);
    EXPECT_TRUE(mw.settings.is_practise);
}

TEST_F(StationTest, ammunition_test_and_remote_control_switch) {
    Station& s = make_station();
    s.start_window();
    MainWindow& mw = s.mainwindow();
    s.ammunition_test();
    EXPECT_TRUE(mw.settings.bullet_test_mode);
    EXPECT_FALSE(mw.settings.clear_on_new_string);

    allow_remote_control(s);
    // allow_remote_control is used here for its free ports; the switch goes off again so that
    // remote_control_switched is what turns it on.
    mw.settings.allow_ip = false;
    s.remote_control_switched(true);  // the frame at once, the listeners only at close
    EXPECT_EQ(windows.events.back(), "server frame");
    EXPECT_FALSE(mw.listener_running);
    s.settings_closed();
    EXPECT_GE(line_index(console, "listener should start at exit of settings"), 0);
    EXPECT_TRUE(mw.listener_running);
    EXPECT_EQ(windows.events.back(), "show");
    s.remote_control_switched(false);
    s.range_link().stop();
    EXPECT_FALSE(mw.listener_running);
}

// A remote match can open while the settings window is up. Closing the settings normally shows the
// main window again, as the test above expects, but here it must neither do that nor put the
// status back to MAIN.
TEST_F(StationTest, closing_the_settings_leaves_a_match_opened_meanwhile_in_its_phase) {
    Station& s = make_station();
    s.start_window();
    connect_port(s);
    MainWindow& mw = s.mainwindow();
    mw.settings.allow_ip = true;
    mw.settings.match_discipline = "airrifle";
    s.hide_main_window();  // "SETTINGS"
    mw.listener_command = ListenerCommand::START_IP_MATCH;
    s.tick().match_phases->run_phases();
    ASSERT_EQ(mw.status, AppStatus::IP_MATCH_WAIT_SIGHTERS);
    RecordingShootingWindow match_window;  // what the opened window registers
    mw.practise_window = &match_window;
    // Emptied just before the call, so the check below sees only what settings_closed does.
    windows.events.clear();
    s.settings_closed();
    EXPECT_EQ(mw.status, AppStatus::IP_MATCH_WAIT_SIGHTERS);
    EXPECT_TRUE(windows.events.empty());  // the main window stays hidden behind the match
    mw.practise_window = nullptr;
    s.range_link().stop();
}

TEST_F(StationTest, ping_shows_checking_and_blink_and_light_go_to_port_zero) {
    Station& s = make_station();
    s.start_window();
    allow_remote_control(s);
    s.remote_control_switched(true);
    s.ping_server();
    EXPECT_EQ(windows.view.server_status, "CHECKING...");
    s.blink();  // no port: nothing to send, nothing fails
    auto port = connect_port(s);
    s.blink();
    s.send_light(200);
    // The light level travels as one raw byte after 'b', not as digits. The single 'a' also shows
    // that the blink made without a port was dropped, not kept for the port attached later.
    EXPECT_EQ(port->writes(), (std::vector<Bytes>{{'a'}, {'b', 200}}));
    s.range_link().stop();
}

}  // namespace
}  // namespace halvik::testing

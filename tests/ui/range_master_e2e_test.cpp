// The station on the desktop against the virtual target on a pseudo-terminal, driven by a test
// range master on loopback: the remote match from "init" to the last shot, the station's own
// replies, the shot uploads, messages for other lanes and without their closing, the station
// without remote control or without a master, an "init" the station cannot follow, and the
// "PING SERVER" button's answer.

// The virtual target's header (through the fixture) names a member `emit`, which Qt defines as
// a macro: it comes before any Qt header. From the fixture: the station's quick clock.
#include "ui/target_station_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <cmath>
#include <map>
#include <regex>

#include "range_link/range_fakes.h"
#include "range_link/range_link.h"
#include "session/session.h"
#include "support/temp_data_dir.h"
#include "support/test_range_master.h"
#include "target_link/last_port_file.h"
#include "target_link/qt_serial_port.h"
#include "ui/main_window_view.h"
#include "ui/qt_app.h"
#include "ui/qt_station_windows.h"
#include "ui/recording_station_windows.h"
#include "ui/shooting_window.h"

namespace halvik::testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

double seconds_between(std::chrono::steady_clock::time_point from,
                       std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The shortest decimal text of a score or a position: digits, a point, at least one digit.
bool is_decimal_text(const std::string& text) {
    static const std::regex form(R"(-?[0-9]+\.[0-9]+)");
    return std::regex_match(text, form);
}
bool is_one_decimal_text(const std::string& text) {
    static const std::regex form(R"(-?[0-9]+\.[0-9])");
    return std::regex_match(text, form) && text != "-0.0";
}
double rounded_to_tenth(double mm) {
    return std::round(mm * 10) / 10;
}

class RangeMasterEndToEnd : public ::testing::Test {
  protected:
    RangeMasterEndToEnd() {
        options.link_path = (dir.root() / "ttyTARGET").string();
        options.seed = 17;
        target = std::make_unique<sim::TargetSim>(options);
        target->start();
        std::filesystem::create_directories(dir.data_dir());
        write_last_port(dir.data_dir(), options.link_path);
        station = std::make_unique<Station>(
            StationDevices{factory, clock, prompter, [] { return std::vector<std::string>{}; },
                           parts.scheduler, parts.ui_poster, histogram, &opener},
            windows);
    }
    ~RangeMasterEndToEnd() override {
        station->on_closing();
        windows.delete_windows();
        station.reset();
    }
    Settings_data& settings() { return station->mainwindow().settings; }
    MainWindow& mw() { return station->mainwindow(); }

    // Starts the station and waits for the target connection (and the listener, if allowed).
    void start_station() {
        station->start();
        ASSERT_TRUE(eventually([&] { return station->connection_done(); }, 30s, run_events));
        ASSERT_TRUE(mw().target.connection_status);
        if (settings().allow_ip) {
            ASSERT_TRUE(eventually([&] { return mw().listener_running.load(); }, 10s, run_events));
        }
    }
    Session* session() {
        auto* window = qobject_cast<ShootingWindow*>(windows.shooting_window());
        return window != nullptr ? &window->logic().session() : nullptr;
    }
    // Fires one shot and waits until the session has counted it.
    void fire(double x, double y) {
        const int before = session()->shot_counter;
        target->shot(x, y);
        ASSERT_TRUE(
            eventually([&] { return session()->shot_counter == before + 1; }, 10s, run_events))
            << "shot at " << x << ", " << y << " not counted";
    }
    // Sends a command and waits until the master holds `replies` more messages than before.
    // Returns the new messages, with when the command went out.
    std::vector<MasterMessage> exchange(const std::string& text, std::size_t replies,
                                        std::chrono::steady_clock::time_point* sent = nullptr) {
        const std::size_t before = master.count();
        EXPECT_TRUE(master.send(text, 10s, run_events)) << "station does not listen";
        if (sent != nullptr) *sent = std::chrono::steady_clock::now();
        EXPECT_TRUE(master.wait_for_count(before + replies, 10s, run_events))
            << "waiting for a reply to " << text;
        auto all = master.messages();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
    }
    std::vector<MasterMessage> of_type(const std::string& type) {
        std::vector<MasterMessage> found;
        for (const auto& m : master.messages()) {
            const Lines lines = m.lines();
            if (lines.size() >= 2 && lines[1] == type) found.push_back(m);
        }
        return found;
    }
    std::string server_label() {
        QLabel* label = windows.main_window()->server_status_label();
        return label != nullptr ? label->text().toStdString() : "";
    }

    QApplication& app = ensure_qapplication();
    TempDataDir dir;
    ThreadSafeConsole console;
    sim::SimOptions options;
    std::unique_ptr<sim::TargetSim> target;
    ShortenedClock clock = quick_event_loop_clock();
    QtSerialPortFactory factory;
    ScriptedPrompter prompter;
    NoFileOpener opener;
    QtStationWindows windows;
    QtStationParts parts;
    ChartHistogramRenderer histogram;
    TestRangeMaster master;
    std::unique_ptr<Station> station;
};

const Lines kStatusMatch{"3", "status", "ip_match"};

TEST_F(RangeMasterEndToEnd, remote_match_from_init_to_collected_shots) {
    settings().allow_ip = true;
    settings().lane = 3;
    settings().shooter_name = "Someone";
    settings().airrifle_decimals = true;
    master.configure(settings());
    start_station();
    ASSERT_EQ(mw().status, AppStatus::MAIN);
    EXPECT_NE(server_label(), "SERVER CONNECTED");

    // "init": the shooter data is stored and the next tick in MAIN opens the remote match.
    auto replies = exchange(
        TestRangeMaster::command(3, "init", {"Anna", "Club", "airrifle", "M", "OFF", "60"}), 1);
    ASSERT_EQ(replies.size(), 1U);
    EXPECT_EQ(replies[0].lines(), (Lines{"3", "status", "ip_match_wait_sighters"}));
    EXPECT_EQ(mw().status, AppStatus::IP_MATCH_WAIT_SIGHTERS);
    EXPECT_EQ(settings().shooter_name, "Anna");
    EXPECT_EQ(settings().club_name, "Club");
    EXPECT_EQ(settings().series, "M");
    EXPECT_EQ(settings().match_discipline, "airrifle");
    EXPECT_EQ(settings().match_shots, 60);
    EXPECT_FALSE(settings().airrifle_decimals);
    EXPECT_EQ(mw().discipline, "airrifle");
    EXPECT_EQ(settings().match_time, 6000);
    EXPECT_EQ(settings().sighter_time, 900);
    ASSERT_NE(session(), nullptr);
    EXPECT_FALSE(session()->decimals);

    // The phases, each confirmed by the status reply a second after the command.
    const std::pair<const char*, const char*> phases[] = {
        {"start sighters", "ip_match_sighters"},
        {"stop sighters", "ip_match_wait_start"},
        {"start match", "ip_match"},
    };
    for (const auto& [command, status] : phases) {
        replies = exchange(TestRangeMaster::command(3, command), 1);
        ASSERT_EQ(replies.size(), 1U) << command;
        EXPECT_EQ(replies[0].lines(), (Lines{"3", "status", status})) << command;
    }
    ASSERT_EQ(mw().status, AppStatus::IP_MATCH);

    // Three match shots, each uploaded with its score text, number and position.
    const std::array<std::array<double, 2>, 3> aims{{{0.4, -0.3}, {-3.2, 2.6}, {5.5, 4.1}}};
    for (const auto& aim : aims) fire(aim[0], aim[1]);
    ASSERT_TRUE(eventually([&] { return of_type("shot").size() >= 3; }, 10s, run_events));
    const ShotSnapshot record = session()->shot_snapshot();
    ASSERT_EQ(record.shots.size(), 3U);
    std::map<int, Lines> uploads;  // by shot number: uploads are not ordered among themselves
    for (const auto& m : of_type("shot")) {
        const Lines lines = m.lines();
        ASSERT_EQ(lines.size(), 6U) << m.text;
        EXPECT_EQ(lines[0], "3");
        uploads[std::stoi(lines[3])] = lines;
    }
    ASSERT_EQ(uploads.size(), 3U);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("shot " + std::to_string(n));
        const Lines& lines = uploads.at(n);
        const auto& entry = record.shots[static_cast<std::size_t>(n - 1)];
        ASSERT_TRUE(entry.position.has_value());
        EXPECT_TRUE(is_decimal_text(lines[2])) << lines[2];
        EXPECT_EQ(std::stod(lines[2]), entry.score);
        EXPECT_EQ(std::stod(lines[2]),
                  session()->all_shots_decimals[static_cast<std::size_t>(n - 1)]);
        EXPECT_TRUE(is_one_decimal_text(lines[4]) && is_one_decimal_text(lines[5]))
            << lines[4] << " " << lines[5];
        EXPECT_DOUBLE_EQ(std::stod(lines[4]), rounded_to_tenth((*entry.position)[0]));
        EXPECT_DOUBLE_EQ(std::stod(lines[5]), rounded_to_tenth((*entry.position)[1]));
        EXPECT_NEAR(std::stod(lines[4]), aims[static_cast<std::size_t>(n - 1)][0], 0.5);
        EXPECT_NEAR(std::stod(lines[5]), aims[static_cast<std::size_t>(n - 1)][1], 0.5);
    }

    // "send all shots": oldest first, the same texts the uploads carried; then the status.
    replies = exchange(TestRangeMaster::command(3, "send all shots"), 2);
    ASSERT_EQ(replies.size(), 2U);
    Lines expected_all{"3", "all shots"};
    for (int n = 1; n <= 3; ++n) {
        const Lines& shot = uploads.at(n);
        expected_all.insert(expected_all.end(), {shot[2], shot[4], shot[5]});
    }
    EXPECT_EQ(replies[0].lines(), expected_all);
    EXPECT_EQ(replies[1].lines(), kStatusMatch);

    // "status?": one status at once, one after the final second.
    replies = exchange(TestRangeMaster::command(3, "status?"), 2);
    ASSERT_EQ(replies.size(), 2U);
    EXPECT_EQ(replies[0].lines(), kStatusMatch);
    EXPECT_EQ(replies[1].lines(), kStatusMatch);
    EXPECT_GE(seconds_between(replies[0].arrived, replies[1].arrived), 1.0);

    // "ping": the call-in after 0.05 s per lane, the status later; the tick shows the server.
    std::chrono::steady_clock::time_point sent;
    replies = exchange(TestRangeMaster::command(3, "ping"), 2, &sent);
    ASSERT_EQ(replies.size(), 2U);
    EXPECT_EQ(replies[0].lines(), (Lines{"3", "call in"}));
    EXPECT_GE(seconds_between(sent, replies[0].arrived), 0.15);
    EXPECT_GE(seconds_between(replies[0].arrived, replies[1].arrived), 1.0);
    EXPECT_EQ(replies[1].lines(), kStatusMatch);
    EXPECT_TRUE(eventually([&] { return server_label() == "SERVER CONNECTED"; }, 10s, run_events))
        << server_label();

    // Any datagram on the discovery port makes the station call in, and nothing more.
    std::size_t before = master.count();
    master.send_discovery("range master");
    ASSERT_TRUE(master.wait_for_count(before + 1, 5s, run_events));
    EXPECT_EQ(master.messages().back().lines(), (Lines{"3", "call in"}));

    // A "stop match" for lane 7 is ignored without a reply. The listener handles one message
    // at a time, so the next reply belongs to the next message: a "blink" without its closing,
    // handled when the master closes the connection. (Like any master, this one waits until the
    // station has handled a message before it connects again: a connection made while the
    // station still reads the previous one is dropped with its listening socket.)
    before = master.count();
    const int blinks = target->count("a");
    ASSERT_TRUE(master.send(TestRangeMaster::command(7, "stop match"), 10s, run_events));
    ASSERT_TRUE(
        eventually([&] { return console.contains("wrong lane, abandon..."); }, 10s, run_events));
    replies = exchange(TestRangeMaster::command(3, "blink", {}, false), 1);
    ASSERT_EQ(master.count(), before + 1);
    EXPECT_EQ(replies.at(0).lines(), kStatusMatch);
    EXPECT_EQ(mw().status, AppStatus::IP_MATCH);
    EXPECT_TRUE(eventually([&] { return target->count("a") > blinks; }, 10s, run_events))
        << "no blink";

    // Lane 0 addresses every station.
    replies = exchange(TestRangeMaster::command(0, "stop match"), 1);
    EXPECT_EQ(replies.at(0).lines(), (Lines{"3", "status", "ip_match_ended"}));
}

TEST_F(RangeMasterEndToEnd, without_remote_control_nothing_is_sent_or_heard) {
    settings().allow_ip = false;
    settings().lane = 3;
    master.configure(settings());
    start_station();
    station->key_pressed("r");
    ASSERT_NE(session(), nullptr);
    fire(0.5, 0.5);
    fire(-1.0, 2.0);

    EXPECT_FALSE(master.send(TestRangeMaster::command(3, "ping"), 300ms, run_events))
        << "a listener runs without remote control";
    // Every upload the shots could have started has ended, and the master has read all it got.
    station->range_link().background().join_all();
    ASSERT_TRUE(master.collected_all(5s, run_events));
    EXPECT_EQ(master.count(), 0U);
    EXPECT_FALSE(mw().listener_running.load());
}

TEST_F(RangeMasterEndToEnd, without_a_master_shots_are_recorded_and_the_refusal_reported) {
    settings().allow_ip = true;
    settings().lane = 3;
    master.configure(settings());
    settings().port_out = TestRangeMaster::free_tcp_port();  // nothing listens there
    start_station();
    station->key_pressed("r");
    ASSERT_NE(session(), nullptr);

    // Each shot is counted in the session while its upload fails on a thread of its own.
    fire(0.5, 0.5);
    fire(-1.0, 2.0);
    fire(2.0, -1.0);
    EXPECT_EQ(session()->all_shots.size(), 3U);
    EXPECT_TRUE(eventually(
        [&] {
            return console.contains("Connection to 127.0.0.1 failed, unable to send shot data");
        },
        10s, run_events));
    EXPECT_EQ(master.count(), 0U);
}

// An "init" the station cannot follow, an unknown discipline or a lost target, is refused with
// the main window in sight and the status "main", so the master can send a good one.
TEST_F(RangeMasterEndToEnd, a_refused_init_leaves_the_lane_ready_for_the_next) {
    settings().allow_ip = true;
    settings().lane = 3;
    master.configure(settings());
    start_station();
    QtMainWindowView& main = *windows.main_window();
    const Lines kStatusMain{"3", "status", "main"};
    const auto init = [](const std::string& discipline) {
        return TestRangeMaster::command(3, "init", {"Anna", "Club", discipline, "M", "OFF", "60"});
    };
    const auto refused = [&](const std::string& discipline, const std::string& told) {
        SCOPED_TRACE(discipline);
        const auto replies = exchange(init(discipline), 1);
        ASSERT_EQ(replies.size(), 1U);
        EXPECT_EQ(replies[0].lines(), kStatusMain);
        EXPECT_EQ(mw().status, AppStatus::MAIN);
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(session(), nullptr);
        EXPECT_TRUE(main.bottom_label()->text().startsWith(QString::fromStdString(told)))
            << main.bottom_label()->text().toStdString();
    };

    refused("AirRifle", "The range master asked for an unknown discipline: AirRifle");
    EXPECT_TRUE(console.contains("Unknown discipline AirRifle"));

    target->vanish();
    ASSERT_TRUE(
        eventually([&] { return main.info_label()->text() == "No Target"; }, 10s, run_events));
    refused("airrifle", "No target: the match cannot start");

    target->come_back();
    ASSERT_TRUE(
        eventually([&] { return main.info_label()->text() == "Connected"; }, 20s, run_events));
    const auto replies = exchange(init("airrifle"), 1);
    ASSERT_EQ(replies.size(), 1U);
    EXPECT_EQ(replies[0].lines(), (Lines{"3", "status", "ip_match_wait_sighters"}));
    EXPECT_NE(session(), nullptr);
}

// "PING SERVER" ends in what became of the call-in, once its send has ended.
TEST_F(RangeMasterEndToEnd, ping_server_ends_in_a_result) {
    settings().allow_ip = true;
    settings().lane = 3;
    master.configure(settings());
    start_station();
    const struct {
        std::string address;
        int port;
        const char* shown;
    } cases[] = {
        {"127.0.0.1", master.port_out(), "OK"},
        {"127.0.0.1", TestRangeMaster::free_tcp_port(), "no answer"},  // nothing listens
        {"no.such.master", master.port_out(), "unreachable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        settings().master_ip_address = c.address;
        settings().port_out = c.port;
        station->settings_closed();  // the link takes the new address
        const std::size_t before = master.count();
        button_with_text(*windows.main_window(), "PING SERVER")->click();
        EXPECT_EQ(server_label(), "CHECKING...");
        EXPECT_TRUE(eventually([&] { return server_label() != "CHECKING..."; }, 5s, run_events));
        EXPECT_EQ(server_label(), c.shown);
        if (std::string(c.shown) == "OK") {
            ASSERT_TRUE(master.wait_for_count(before + 1, 5s, run_events));
            EXPECT_EQ(master.messages().back().lines(), (Lines{"3", "call in"}));
        } else {
            EXPECT_EQ(master.count(), before);
        }
    }
}

}  // namespace
}  // namespace halvik::testing

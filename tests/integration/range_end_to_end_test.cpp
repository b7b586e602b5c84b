// A whole range: eight real station processes (offscreen), each with its own virtual target
// and its own network namespace on a bridge, and halvik-range --headless in a namespace of
// its own, all on the standard ports. The range finds the stations by broadcast, shrugs off
// bad input from the network, and runs a match from a start list: init, sighters, ten shots
// per lane fired by the targets, the stop and the results. Every counted shot of every
// station's journal is in the results file once, with the same score and position, and the
// ranking follows the shots. The range program killed mid-match and started again fills in
// what it missed from the stations' own lists; a station killed mid-match and started again
// resumes its session from the journal (its question on start answered with the Return key
// through Qt's VNC platform) and loses nothing. Skipped, with the reason, where namespaces
// cannot be made.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "child_process.h"
#include "core/decimal_text.h"
#include "core/settings_data.h"
#include "range_control/ranking.h"
#include "range_control/sqlite_store.h"
#include "range_network.h"
#include "session/session_journal.h"
#include "support/temp_data_dir.h"
#include "target_link/last_port_file.h"
#include "vnc_key.h"

namespace halvik::testing {
namespace {

// One lane: the virtual target, then the station against it with remote control on.
struct Lane {
    Lane(const std::filesystem::path& root, int lane_number, std::string network_namespace)
        : lane(lane_number),
          folder(root / ("lane" + std::to_string(lane_number))),
          ns(std::move(network_namespace)) {
        std::filesystem::create_directories(data_dir());
        const auto path_file = folder / "target-path";
        sim = std::make_unique<ChildProcess>(
            build_dir() / "tools" / "target-sim" / "halvik-target-sim",
            std::vector<std::string>{"--path-file", path_file.string(), "--log",
                                     (folder / "sim.log").string(), "--seed", std::to_string(lane)},
            std::map<std::string, std::string>{}, folder / "sim.out");
        within(10, [&] {
            return std::filesystem::exists(path_file) && std::filesystem::file_size(path_file) > 0;
        });
        std::string path;
        std::ifstream(path_file) >> path;
        write_last_port(data_dir(), path);
        // The standard ports and the master's address saved: a station restarted during a
        // match keeps to the master it had only when its address was saved.
        Settings_data settings(data_dir());
        settings.allow_ip = true;
        settings.lane = lane;
        settings.master_ip_address = RangeNetwork::range_address();
        settings.save_settings();
    }
    // Offscreen, or on the VNC platform when the test must answer the station's question on
    // start (whether to resume its session): a key can be pressed through VNC.
    void start_station(const std::string& platform = "offscreen") {
        std::vector<std::string> args = RangeNetwork::inside(ns);
        args.push_back((build_dir() / "src" / "app" / "halvik-scoring").string());
        station = std::make_unique<ChildProcess>(
            RangeNetwork::ip_program(), args,
            std::map<std::string, std::string>{{"XDG_DATA_HOME", (folder / "xdg").string()},
                                               {"HOME", folder.string()},
                                               {"QT_QPA_PLATFORM", platform}},
            folder / ("station-" + std::to_string(++starts) + ".out"));
    }
    std::filesystem::path data_dir() const { return folder / "xdg" / "Scoring"; }

    int lane;
    std::filesystem::path folder;
    std::string ns;
    int starts = 0;
    std::unique_ptr<ChildProcess> sim;
    std::unique_ptr<ChildProcess> station;
};

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Each lane's shots: a group of its own, so that the ranking is plain (lane 1 the best).
std::array<double, 2> aim(int lane, int shot) {
    const double radius = 0.6 + 2.6 * (lane - 1);
    const double angle = 0.6 * shot;
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

// Bad input from the network, sent from inside a station's namespace on a thread of its own:
// a message that does not parse, a lane that is not in the start list, an oversize message, a
// flood of connections and an idle one.
void send_bad_input(const std::string& ns) {
    std::thread([ns] {
        const int net = open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
        if (net < 0 || setns(net, CLONE_NEWNET) != 0) return;
        close(net);
        sockaddr_in range{};
        range.sin_family = AF_INET;
        range.sin_port = htons(5451);
        inet_pton(AF_INET, RangeNetwork::range_address().c_str(), &range.sin_addr);
        const auto connection = [&] {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (connect(fd, reinterpret_cast<const sockaddr*>(&range), sizeof range) != 0) {
                close(fd);
                return -1;
            }
            return fd;
        };
        const auto send_text = [&](const std::string& text) {
            const int fd = connection();
            if (fd < 0) return;
            [[maybe_unused]] const auto sent = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
            close(fd);
        };
        const int idle = connection();
        send_text("no lane here\nstatus\nmain\nmessage end");
        send_text("9\nshot\n10.9\n1\n0.0\n0.0\nmessage end");
        send_text(std::string(70 * 1024, 'x'));
        std::vector<int> flood;
        for (int i = 0; i < 200; ++i) flood.push_back(connection());
        std::this_thread::sleep_for(std::chrono::seconds(3));
        for (int fd : flood) {
            if (fd >= 0) close(fd);
        }
        if (idle >= 0) close(idle);
    }).join();
}

TEST(RangeEndToEnd, eight_stations_in_namespaces_run_a_match_and_lose_no_shot) {
    constexpr int kLanes = 8;
    constexpr int kShots = 10;
    RangeNetwork network(kLanes);
    if (!network.failure().empty()) {
        GTEST_SKIP() << "no private range network: " << network.failure();
    }
    TempDataDir dir;
    std::vector<std::unique_ptr<Lane>> lanes;
    for (int n = 1; n <= kLanes; ++n) {
        lanes.push_back(std::make_unique<Lane>(dir.root(), n, network.station_namespace(n)));
        lanes.back()->start_station();
        ASSERT_TRUE(lanes.back()->station->started());
    }
    const auto start_list = dir.root() / "startlist.csv";
    {
        std::ofstream csv(start_list);
        csv << "relay,lane,shooter,club,discipline,series,decimals,shots\n";
        for (int n = 1; n <= kLanes; ++n) {
            csv << "1," << n << ",Shooter " << n << ",Club,airrifle,M,OFF," << kShots << "\n";
        }
    }
    std::vector<std::string> range_args = RangeNetwork::inside(network.range_namespace());
    for (const std::string& a :
         {(build_dir() / "tools" / "range" / "halvik-range").string(), std::string("--headless"),
          std::string("--data-dir"), (dir.root() / "range").string(),
          std::string("--discovery-address"), RangeNetwork::broadcast_address()}) {
        range_args.push_back(a);
    }
    auto range_process = std::make_unique<ChildProcess>(RangeNetwork::ip_program(), range_args,
                                                        std::map<std::string, std::string>{},
                                                        dir.root() / "range.out");
    ChildProcess* range_ptr = range_process.get();
    ASSERT_TRUE(range_ptr->started());
    const auto range_says = [&](const std::string& text, double seconds = 30) {
        return within(seconds, [&] { return range_ptr->output().find(text) != std::string::npos; });
    };
    const auto all_lanes_say = [&](const std::string& what, double seconds = 30) {
        return within(seconds, [&] {
            const std::string out = range_ptr->output();
            for (const auto& l : lanes) {
                if (out.find("lane " + std::to_string(l->lane) + " " + what) == std::string::npos) {
                    return false;
                }
            }
            return true;
        });
    };
    ASSERT_TRUE(range_says("listening on 0.0.0.0:5451")) << range_ptr->output();
    range_ptr->say("event Club evening");
    range_ptr->say("startlist " + start_list.string());

    // Bad input is logged and dropped; the range goes on.
    send_bad_input(network.station_namespace(1));
    for (const char* told : {"no lane number", "lane 9 is not in the start list",
                             "longer than 64 KiB", "no byte within 2 s"}) {
        EXPECT_TRUE(range_says(told, 10)) << told;
    }

    // The stations take a few seconds to reach their targets; announce until each called in.
    const auto discover_all = [&] {
        return within(90, [&] {
            range_ptr->say("discover");
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const std::string out = range_ptr->output();
            for (const auto& l : lanes) {
                if (out.find("lane " + std::to_string(l->lane) + " called in from " +
                             RangeNetwork::station_address(l->lane)) == std::string::npos) {
                    return false;
                }
            }
            return true;
        });
    };
    ASSERT_TRUE(discover_all()) << range_ptr->output() << lanes[0]->station->output();

    range_ptr->say("init 1");
    ASSERT_TRUE(all_lanes_say("status ip_match_wait_sighters")) << range_ptr->output();
    range_ptr->say("start-sighters");
    ASSERT_TRUE(all_lanes_say("status ip_match_sighters")) << range_ptr->output();
    // Sighters count for nothing; then the match, ten shots per lane.
    for (int shot = 0; shot < 2; ++shot) {
        for (const auto& l : lanes) l->sim->say("shot 20 20");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    range_ptr->say("stop-sighters");
    ASSERT_TRUE(all_lanes_say("status ip_match_wait_start")) << range_ptr->output();
    range_ptr->say("start-match");
    ASSERT_TRUE(all_lanes_say("status ip_match\n")) << range_ptr->output();
    const auto fire = [&](int from, int to, int only_lane = 0, int skip_lane = 0) {
        for (int shot = from; shot < to; ++shot) {
            for (const auto& l : lanes) {
                if ((only_lane != 0 && l->lane != only_lane) || l->lane == skip_lane) continue;
                const auto [x, y] = aim(l->lane, shot);
                l->sim->say("shot " + std::to_string(x) + " " + std::to_string(y));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
    };
    fire(0, 5);
    ASSERT_TRUE(all_lanes_say("shot 5:")) << range_ptr->output();

    // The range program dies; two shots per lane are fired while it is away (the stations'
    // uploads fail and are not retried). Started again, it goes on with the event, finds the
    // stations again and fills in from each station's own list what it missed.
    range_process->kill_now();
    fire(5, 7);
    range_process = std::make_unique<ChildProcess>(RangeNetwork::ip_program(), range_args,
                                                   std::map<std::string, std::string>{},
                                                   dir.root() / "range-again.out");
    range_ptr = range_process.get();
    ASSERT_TRUE(range_says("listening on 0.0.0.0:5451")) << range_ptr->output();
    range_ptr->say("event Club evening");
    ASSERT_TRUE(discover_all()) << range_ptr->output();
    ASSERT_TRUE(all_lanes_say("lists 7 shots: 2 filled in, 0 different")) << range_ptr->output();
    fire(7, 8);
    ASSERT_TRUE(all_lanes_say("shot 8:")) << range_ptr->output();

    // A station is killed mid-match and started again; its shooter resumes the session from
    // the journal (the Return key on the question, through VNC), and the range restores the
    // lane and compares the station's list with what it has.
    Lane& killed = *lanes.back();
    killed.station->kill_now();
    fire(8, 9, 0, killed.lane);
    killed.start_station("vnc:size=1024x768:port=5900");
    ASSERT_TRUE(within(60, [&] {
        return killed.station->output().find("Target status: Connected") != std::string::npos;
    })) << killed.station->output();
    // While the question is up the station answers from its main window.
    const std::string lane_name = "lane " + std::to_string(killed.lane);
    ASSERT_TRUE(within(30, [&] {
        range_ptr->say("status " + std::to_string(killed.lane));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return range_ptr->output().find(lane_name + " status main") != std::string::npos;
    })) << range_ptr->output();
    ASSERT_TRUE(press_vnc_key_in(killed.ns, "127.0.0.1", 5900, kKeyReturn))
        << killed.station->output();
    range_ptr->say("status " + std::to_string(killed.lane));
    ASSERT_TRUE(range_says(lane_name + " lists 8 shots: 0 filled in, 0 different", 60))
        << range_ptr->output() << killed.station->output();
    fire(8, 9, killed.lane);
    fire(9, kShots);
    ASSERT_TRUE(all_lanes_say("shot " + std::to_string(kShots) + ":")) << range_ptr->output();
    range_ptr->say("stop-match");
    ASSERT_TRUE(all_lanes_say("lists " + std::to_string(kShots) + " shots", 40))
        << range_ptr->output();
    range_ptr->say("results");
    range_ptr->say("lanes");
    range_ptr->close_input();
    ASSERT_TRUE(WIFEXITED(range_ptr->wait(60))) << range_ptr->output();
    const std::string out = range_ptr->output();
    EXPECT_EQ(count_of(out, "differs"), 0) << out;
    // A station slow to follow under load is marked, and cleared when it follows late; none
    // is left marked at the end.
    const std::string lane_lines = out.substr(out.rfind("results of relay 1:"));
    EXPECT_EQ(count_of(lane_lines, "did not follow"), 0) << lane_lines;

    // Every counted shot of every station's journal, once, with its score and position.
    range::SqliteStore store(dir.root() / "range" / "results.sqlite");
    const long long event = store.open_event("Club evening");
    const auto matches = store.matches(event);
    ASSERT_EQ(matches.size(), static_cast<std::size_t>(kLanes));
    std::vector<range::Competitor> expected;
    for (const auto& l : lanes) {
        SCOPED_TRACE("lane " + std::to_string(l->lane));
        const auto journal = read_journal(l->data_dir() / kJournalFileName);
        ASSERT_TRUE(journal) << l->station->output();
        // The session as it stands: emptied when the match left sighting.
        std::vector<JournalShot> counted;
        for (const auto& e : journal->events) {
            if (std::holds_alternative<JournalClear>(e)) counted.clear();
            if (const auto* shot = std::get_if<JournalShot>(&e);
                shot && shot->kind != JournalShotKind::sighter) {
                counted.push_back(*shot);
            }
        }
        ASSERT_EQ(counted.size(), static_cast<std::size_t>(kShots));
        const auto match = std::find_if(matches.begin(), matches.end(),
                                        [&](const auto& m) { return m.entry.lane == l->lane; });
        ASSERT_NE(match, matches.end());
        const auto stored = store.shots(match->id);
        ASSERT_EQ(stored.size(), counted.size());
        range::Competitor c{l->lane, match->entry.shooter, 0, 0, {}};
        for (std::size_t i = 0; i < counted.size(); ++i) {
            SCOPED_TRACE("shot " + std::to_string(i + 1));
            EXPECT_EQ(stored[i].number, counted[i].number);
            EXPECT_EQ(stored[i].score_text, shortest_decimal_text(counted[i].decimal_score));
            EXPECT_EQ(stored[i].counted, counted[i].score);
            EXPECT_EQ(stored[i].inner, counted[i].inner);
            // As numbers: the station writes a hair below zero as "-0.0".
            EXPECT_EQ(stored[i].x, std::stod(one_decimal_text(counted[i].x)));
            EXPECT_EQ(stored[i].y, std::stod(one_decimal_text(counted[i].y)));
            c.total += counted[i].score;
            c.inner_tens += counted[i].inner ? 1 : 0;
            c.scores.push_back(counted[i].score);
        }
        expected.push_back(c);
    }
    // The ranking printed is the one the stations' own scores give.
    const auto ranked = range::rank_relay(expected);
    std::smatch found;
    std::string rest = out.substr(out.find("results of relay 1:"));
    for (const auto& r : ranked) {
        ASSERT_TRUE(std::regex_search(rest, found, std::regex(R"((\d+)\. lane (\d+) )"))) << rest;
        EXPECT_EQ(std::stoi(found[1]), r.place);
        EXPECT_EQ(std::stoi(found[2]), r.competitor.lane);
        rest = found.suffix();
    }
    EXPECT_EQ(ranked.front().competitor.lane, 1);
    for (auto& l : lanes) {
        l->station->kill_now();
        l->sim->say("quit");
    }
}

}  // namespace
}  // namespace halvik::testing

// A whole range: eight real station processes (offscreen), each with its own virtual target
// and its own network namespace on a bridge, and halvik-range --headless in a namespace of
// its own, all on the standard ports. The range finds the stations by broadcast, shrugs off
// bad input from the network, and runs a match from a start list: init, sighters, ten shots
// per lane fired by the targets, the stop and the results. Every counted shot of every
// station's journal is in the results file once, with the same score and position, and the
// ranking follows the shots. The range program killed mid-match and started again fills in
// what it missed from the stations' own lists; a station killed mid-match and started again
// as a lane is (resuming its session unasked) finds its master by itself and loses nothing.
// Skipped, with the reason, where namespaces cannot be made.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "core/decimal_text.h"
#include "integration/range_lane.h"
#include "range_control/ranking.h"
#include "range_control/sqlite_store.h"
#include "session/session_journal.h"
#include "support/built_executable.h"
#include "support/range_namespaces.h"
#include "support/temp_data_dir.h"

namespace halvik::testing {
namespace {

using namespace std::chrono_literals;

// Polls until the condition holds or the time runs out.
template <class Condition>
bool within(double seconds, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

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
void send_bad_input(const std::string& netns, const std::string& range_address) {
    std::thread([&] {
        ThreadInNamespace inside(netns);
        sockaddr_in range{};
        range.sin_family = AF_INET;
        range.sin_port = htons(5451);
        inet_pton(AF_INET, range_address.c_str(), &range.sin_addr);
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

// The range program in the master's namespace, reading its commands from a pipe.
std::unique_ptr<NamespacedProcess> start_range(const RangeNamespaces& range,
                                               const std::filesystem::path& root,
                                               const std::string& output) {
    auto process = std::make_unique<NamespacedProcess>(LaunchPlan{
        range.master_netns(),
        {built_executable("tools/range/halvik-range").string(), "--headless", "--data-dir",
         (root / "range").string(), "--discovery-address", range.broadcast_address()},
        {},
        root / output,
        true});
    process->start();
    return process;
}

TEST(RangeEndToEnd, eight_stations_in_namespaces_run_a_match_and_lose_no_shot) {
    constexpr int kLanes = 8;
    constexpr int kShots = 10;
    std::unique_ptr<RangeNamespaces> network;
    try {
        network = std::make_unique<RangeNamespaces>(kLanes);
    } catch (const NamespacesUnavailable& e) {
        GTEST_SKIP() << "No network namespaces for the range test: " << e.what();
    }
    TempDataDir dir;
    std::vector<std::unique_ptr<RangeLane>> lanes;
    for (int n = 1; n <= kLanes; ++n) {
        lanes.push_back(std::make_unique<RangeLane>(n, network->lane_netns(n),
                                                    dir.root() / ("lane" + std::to_string(n))));
        lanes.back()->start();
        ASSERT_TRUE(lanes.back()->station().running());
    }
    const auto start_list = dir.root() / "startlist.csv";
    {
        std::ofstream csv(start_list);
        csv << "relay,lane,shooter,club,discipline,series,decimals,shots\n";
        for (int n = 1; n <= kLanes; ++n) {
            csv << "1," << n << ",Shooter " << n << ",Club,airrifle,M,OFF," << kShots << "\n";
        }
    }
    auto range_process = start_range(*network, dir.root(), "range.out");
    NamespacedProcess* range_ptr = range_process.get();
    const auto say = [&](const std::string& line) { range_ptr->write_input(line + "\n"); };
    const auto range_says = [&](const std::string& text, double seconds = 30) {
        return within(seconds,
                      [&] { return range_ptr->output_text().find(text) != std::string::npos; });
    };
    const auto all_lanes_say = [&](const std::string& what, double seconds = 30) {
        return within(seconds, [&] {
            const std::string out = range_ptr->output_text();
            for (const auto& l : lanes) {
                if (out.find("lane " + std::to_string(l->lane()) + " " + what) ==
                    std::string::npos) {
                    return false;
                }
            }
            return true;
        });
    };
    ASSERT_TRUE(range_says("listening on 0.0.0.0:5451")) << range_ptr->output_text();
    say("event Club evening");
    say("startlist " + start_list.string());

    // Bad input is logged and dropped; the range goes on.
    send_bad_input(network->lane_netns(1), network->master_address());
    for (const char* told : {"no lane number", "lane 9 is not in the start list",
                             "longer than 64 KiB", "no byte within 2 s"}) {
        EXPECT_TRUE(range_says(told, 10)) << told;
    }

    // The stations take a few seconds to reach their targets; announce until each called in.
    const auto discover_all = [&] {
        return within(90, [&] {
            say("discover");
            std::this_thread::sleep_for(3s);
            const std::string out = range_ptr->output_text();
            for (const auto& l : lanes) {
                if (out.find("lane " + std::to_string(l->lane()) + " called in from " +
                             network->lane_address(l->lane())) == std::string::npos) {
                    return false;
                }
            }
            return true;
        });
    };
    ASSERT_TRUE(discover_all()) << range_ptr->output_text() << lanes[0]->station().output_text();

    say("init 1");
    ASSERT_TRUE(all_lanes_say("status ip_match_wait_sighters")) << range_ptr->output_text();
    say("start-sighters");
    ASSERT_TRUE(all_lanes_say("status ip_match_sighters")) << range_ptr->output_text();
    // Sighters count for nothing; then the match, ten shots per lane.
    for (int shot = 0; shot < 2; ++shot) {
        for (const auto& l : lanes) l->fire(20, 20);
        std::this_thread::sleep_for(700ms);
    }
    say("stop-sighters");
    ASSERT_TRUE(all_lanes_say("status ip_match_wait_start")) << range_ptr->output_text();
    say("start-match");
    ASSERT_TRUE(all_lanes_say("status ip_match\n")) << range_ptr->output_text();
    const auto fire = [&](int from, int to, int only_lane = 0, int skip_lane = 0) {
        for (int shot = from; shot < to; ++shot) {
            for (const auto& l : lanes) {
                if ((only_lane != 0 && l->lane() != only_lane) || l->lane() == skip_lane) continue;
                const auto [x, y] = aim(l->lane(), shot);
                l->fire(x, y);
            }
            std::this_thread::sleep_for(700ms);
        }
    };
    fire(0, 5);
    ASSERT_TRUE(all_lanes_say("shot 5:")) << range_ptr->output_text();

    // The range program dies; two shots per lane are fired while it is away (the stations'
    // uploads fail and are not retried). Started again, it goes on with the event, finds the
    // stations again and fills in from each station's own list what it missed.
    range_process->kill(SIGKILL);
    fire(5, 7);
    range_process = start_range(*network, dir.root(), "range-again.out");
    range_ptr = range_process.get();
    ASSERT_TRUE(range_says("listening on 0.0.0.0:5451")) << range_ptr->output_text();
    say("event Club evening");
    ASSERT_TRUE(discover_all()) << range_ptr->output_text();
    ASSERT_TRUE(all_lanes_say("lists 7 shots: 2 filled in, 0 different"))
        << range_ptr->output_text();
    fire(7, 8);
    ASSERT_TRUE(all_lanes_say("shot 8:")) << range_ptr->output_text();

    // A station is killed mid-match and started again as a lane is: it resumes its session
    // from the journal without asking, with the master that opened the match (its settings
    // file names none), and the range restores the lane and compares the station's list with
    // what it has. No discovery is sent meanwhile: the station finds its master by itself.
    RangeLane& killed = *lanes.back();
    const std::string lane_name = "lane " + std::to_string(killed.lane());
    killed.station().kill(SIGKILL);
    // Asked while it is down, the lane is found unreachable: the range compares lists once
    // the lane answers again.
    say("status " + std::to_string(killed.lane()));
    ASSERT_TRUE(range_says(lane_name + " did not follow \"status?\"", 30))
        << range_ptr->output_text();
    fire(8, 9, 0, killed.lane());
    killed.station().start();
    ASSERT_TRUE(within(60, [&] {
        return killed.station().output_text().find("Unfinished session resumed without asking") !=
               std::string::npos;
    })) << killed.station().output_text();
    say("status " + std::to_string(killed.lane()));
    ASSERT_TRUE(range_says(lane_name + " restored", 30)) << range_ptr->output_text();
    ASSERT_TRUE(range_says(lane_name + " lists 8 shots: 0 filled in, 0 different", 60))
        << range_ptr->output_text() << killed.station().output_text();
    fire(8, 9, killed.lane());
    fire(9, kShots);
    ASSERT_TRUE(all_lanes_say("shot " + std::to_string(kShots) + ":")) << range_ptr->output_text();
    say("stop-match");
    ASSERT_TRUE(all_lanes_say("lists " + std::to_string(kShots) + " shots", 40))
        << range_ptr->output_text();
    say("results");
    say("lanes");
    range_ptr->close_input();
    ASSERT_TRUE(range_ptr->wait_for_end(60s)) << range_ptr->output_text();
    ASSERT_TRUE(WIFEXITED(range_ptr->exit_status())) << range_ptr->output_text();
    const std::string out = range_ptr->output_text();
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
        SCOPED_TRACE("lane " + std::to_string(l->lane()));
        const auto journal = read_journal(l->data_dir() / kJournalFileName);
        ASSERT_TRUE(journal) << l->station().output_text();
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
                                        [&](const auto& m) { return m.entry.lane == l->lane(); });
        ASSERT_NE(match, matches.end());
        const auto stored = store.shots(match->id);
        ASSERT_EQ(stored.size(), counted.size());
        range::Competitor c{l->lane(), match->entry.shooter, 0, 0, {}};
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
    for (auto& l : lanes) l->station().stop();
}

}  // namespace
}  // namespace halvik::testing

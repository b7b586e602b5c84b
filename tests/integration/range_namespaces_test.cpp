// A whole range on one machine: eight real station processes, each with its own virtual target
// in a network namespace of its own on a bridge, and a range master in another namespace at
// the bridge's address, speaking on the standard ports. The master's discovery broadcast makes
// every station call in from its own address; an "init" opens each lane's match; ten shots per
// lane fired by the targets reach the master as uploads from the right address, once each,
// with the score the station recorded. One station is killed mid-match and started again as a
// lane is, resuming its session unasked: with no master address in its settings it answers
// the master, calls in again, shoots on, and its "all shots" reply holds every shot once,
// like every other lane's. Afterwards nothing of the run is left.
// Needs root; the tests skip with the reason elsewhere.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "core/settings_data.h"
#include "integration/range_lane.h"
#include "session/session_journal.h"
#include "support/eventually.h"
#include "support/range_namespaces.h"
#include "support/temp_data_dir.h"
#include "support/test_range_master.h"

namespace halvik::testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::string> with_prefix(const std::vector<std::string>& names,
                                     const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& n : names) {
        if (n.rfind(prefix, 0) == 0) found.push_back(n);
    }
    return found;
}

// The namespaces, or the reason the machine cannot make them.
std::unique_ptr<RangeNamespaces> make_range(int lanes, std::string& why_not) {
    try {
        return std::make_unique<RangeNamespaces>(lanes);
    } catch (const NamespacesUnavailable& e) {
        why_not = e.what();
        return nullptr;
    }
}

// The links of the test's own namespace that were not there before and bear a name the
// harness gives (other programs on the machine may add links of their own meanwhile).
std::vector<std::string> links_of_the_harness_added_since(const std::vector<std::string>& before) {
    std::vector<std::string> added;
    for (const auto& name : own_link_names()) {
        if (!contains(before, name) && RangeNamespaces::is_harness_link(name)) {
            added.push_back(name);
        }
    }
    return added;
}

// A pid that belonged to a process of this test and is gone now.
pid_t dead_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(RangeNamespaces, lanes_have_their_own_addresses_and_a_killed_run_is_cleared_at_start) {
    const auto links_before = own_link_names();
    const std::string stale = RangeNamespaces::kPrefix + std::to_string(dead_pid()) + "-lane1";
    TempDataDir dir;
    std::string why_not;
    {
        // What a killed earlier run leaves: its namespace, with a process still inside.
        const bool made_stale =
            ::geteuid() == 0 &&
            std::system(("ip netns add " + stale + " 2>/dev/null").c_str()) == 0;
        NamespacedProcess orphan({stale, {"/bin/sleep", "60"}, {}, dir.root() / "orphan"});
        if (made_stale) orphan.start();
        auto range = make_range(2, why_not);
        if (!range) {
            GTEST_SKIP() << "No network namespaces for the range test: " << why_not;
        }
        ASSERT_TRUE(made_stale);
        EXPECT_FALSE(contains(netns_names(), stale));
        EXPECT_FALSE(orphan.running());
        EXPECT_NE(range->lane_address(1), range->lane_address(2));

        const std::string ip =
            std::filesystem::exists("/usr/sbin/ip") ? "/usr/sbin/ip" : "/sbin/ip";
        NamespacedProcess show(
            {range->lane_netns(2), {ip, "-o", "-4", "addr", "show"}, {}, dir.root() / "addresses"});
        show.start();
        ASSERT_TRUE(eventually([&] { return !show.running(); }, 10s));
        const std::string addresses = show.output_text();
        EXPECT_NE(addresses.find("inet " + range->lane_address(2) + "/24 brd " +
                                 range->broadcast_address()),
                  std::string::npos)
            << addresses;
        EXPECT_NE(addresses.find("lo "), std::string::npos) << addresses;
        EXPECT_EQ(addresses.find("inet " + range->lane_address(1) + "/"), std::string::npos)
            << addresses;
        EXPECT_EQ(addresses.find("inet " + range->master_address() + "/"), std::string::npos)
            << addresses;

        // Killed and started again: a new process with the same command and environment.
        NamespacedProcess sleeper({range->lane_netns(1),
                                   {"/bin/sh", "-c", "echo \"$GREETING\"; exec sleep 60"},
                                   {{"GREETING", "hello from lane 1"}},
                                   dir.root() / "sleeper"});
        sleeper.start();
        ASSERT_TRUE(eventually([&] { return sleeper.output_text() == "hello from lane 1\n"; }, 5s));
        const pid_t first = sleeper.pid();
        sleeper.kill(SIGKILL);
        EXPECT_FALSE(sleeper.running());
        EXPECT_TRUE(WIFSIGNALED(sleeper.exit_status()));
        sleeper.restart();
        EXPECT_TRUE(sleeper.running());
        EXPECT_NE(sleeper.pid(), first);
        EXPECT_TRUE(eventually(
            [&] { return sleeper.output_text() == "hello from lane 1\nhello from lane 1\n"; }, 5s))
            << sleeper.output_text();
        // The run's namespaces go with the range, and what still runs inside them.
        range.reset();
        EXPECT_TRUE(eventually([&] { return !sleeper.running(); }, 5s));
    }
    EXPECT_EQ(
        with_prefix(netns_names(), RangeNamespaces::kPrefix + std::to_string(::getpid()) + "-"),
        std::vector<std::string>{});
    EXPECT_FALSE(contains(netns_names(), stale));
    EXPECT_EQ(links_of_the_harness_added_since(links_before), std::vector<std::string>{});
}

// The messages of one lane of one type ("call in", "status", "shot"), in arrival order.
std::vector<MasterMessage> of_lane(const TestRangeMaster& master, int lane,
                                   const std::string& type) {
    std::vector<MasterMessage> found;
    for (const auto& m : master.messages()) {
        const Lines lines = m.lines();
        if (lines.size() >= 2 && lines[0] == std::to_string(lane) && lines[1] == type) {
            found.push_back(m);
        }
    }
    return found;
}

std::string last_status(const TestRangeMaster& master, int lane) {
    const auto statuses = of_lane(master, lane, "status");
    if (statuses.empty()) return "";
    const Lines lines = statuses.back().lines();
    return lines.size() == 3 ? lines[2] : "?";
}

// Where each lane shoots its n-th shot: rings 10 to 7, around the face, different per lane.
std::pair<double, double> aim(int lane, int n) {
    const double radius = 0.3 + 0.8 * n;
    const double angle = 0.7 * lane + 0.9 * n;
    return {std::round(radius * std::cos(angle) * 100) / 100,
            std::round(radius * std::sin(angle) * 100) / 100};
}

// The counted shots of the station's journal by number, as the station recorded them.
std::map<int, JournalShot> recorded_shots(const std::filesystem::path& data_dir) {
    std::map<int, JournalShot> shots;
    const auto session = read_journal(data_dir / kJournalFileName);
    if (!session) return shots;
    for (const auto& event : session->events) {
        if (std::holds_alternative<JournalClear>(event)) shots.clear();
        if (const auto* removal = std::get_if<JournalRemoval>(&event)) shots.erase(removal->number);
        const auto* shot = std::get_if<JournalShot>(&event);
        if (shot != nullptr && shot->kind == JournalShotKind::counted) shots[shot->number] = *shot;
    }
    return shots;
}

class RangeInNamespaces : public ::testing::Test {
  protected:
    static constexpr int kLanes = 8;
    static constexpr int kShots = 10;

    void SetUp() override {
        links_before = own_link_names();
        std::string why_not;
        range = make_range(kLanes, why_not);
        if (!range) {
            GTEST_SKIP() << "No network namespaces for the range test: " << why_not;
        }
        std::filesystem::create_directories(dir.root() / "defaults");
        const Settings_data defaults(dir.root() / "defaults");  // the standard range ports
        for (int lane = 1; lane <= kLanes; ++lane) {
            lanes.push_back(std::make_unique<RangeLane>(
                lane, range->lane_netns(lane), dir.root() / ("lane" + std::to_string(lane))));
            lanes.back()->start();
        }
        // The master's sockets are made in its namespace and stay there.
        in_master.emplace(range->master_netns());
        master = std::make_unique<TestRangeMaster>(MasterEndpoints{
            range->master_address(), defaults.port_out, defaults.port_in, defaults.broadcast_port});
    }

    void TearDown() override {
        master.reset();
        in_master.reset();
        for (auto& lane : lanes) lane->station().stop();
        lanes.clear();
        const bool made = range != nullptr;
        const std::string prefix = made ? range->run_prefix() : "";
        range.reset();
        if (!made) return;
        // Nothing of the run is left: no namespace, no link in the test's own namespace.
        EXPECT_EQ(with_prefix(netns_names(), prefix), std::vector<std::string>{});
        EXPECT_EQ(links_of_the_harness_added_since(links_before), std::vector<std::string>{});
    }

    // Sends the command to every lane in `which` and waits for each one's status reply.
    void command_lanes(const std::set<int>& which, const std::string& type,
                       const std::vector<std::string>& body = {}) {
        std::map<int, std::size_t> before;
        for (int lane : which) {
            before[lane] = of_lane(*master, lane, "status").size();
            ASSERT_TRUE(master->send_to(range->lane_address(lane),
                                        TestRangeMaster::command(lane, type, body), 10s))
                << "lane " << lane << " does not listen\n"
                << lanes[static_cast<std::size_t>(lane - 1)]->station().output_text();
        }
        for (int lane : which) {
            ASSERT_TRUE(eventually(
                [&] { return of_lane(*master, lane, "status").size() > before[lane]; }, 10s))
                << "no status reply of lane " << lane << " to " << type;
        }
    }

    // One discovery broadcast a second until the lane has called in more than `calls` times.
    bool wait_for_call_in(int lane, std::size_t calls, std::chrono::milliseconds limit) {
        return eventually(
            [&] {
                master->send_discovery_to(range->broadcast_address(), "range master");
                const auto deadline = std::chrono::steady_clock::now() + 1s;
                while (std::chrono::steady_clock::now() < deadline) {
                    if (of_lane(*master, lane, "call in").size() > calls) return true;
                    std::this_thread::sleep_for(20ms);
                }
                return false;
            },
            limit);
    }

    // SIGKILL to the lane's station mid-match, then the lane's own start command again: the
    // station resumes its session unasked and is back in the match with what it had recorded.
    // No discovery is sent until it has answered a command: its settings name no master (it
    // learnt the master from a discovery before), so it must find the master by itself. Then
    // it calls in on the next discovery.
    void kill_and_restart_station(int lane) {
        NamespacedProcess& station = lanes[static_cast<std::size_t>(lane - 1)]->station();
        const auto data_dir = lanes[static_cast<std::size_t>(lane - 1)]->data_dir();
        const auto before = recorded_shots(data_dir);
        station.kill(SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(station.exit_status()));
        ASSERT_NE(Settings_data(data_dir).master_ip_address, range->master_address());
        station.restart();
        // The question is answered after the target has been found again.
        ASSERT_TRUE(eventually(
            [&] {
                return station.output_text().find(
                           "Unfinished session resumed without asking "
                           "(--unfinished-session=resume)") != std::string::npos;
            },
            30s))
            << station.output_text();
        ASSERT_NO_FATAL_FAILURE(command_lanes({lane}, "status?"));
        ASSERT_EQ(last_status(*master, lane), "ip_match") << station.output_text();
        const std::size_t calls = of_lane(*master, lane, "call in").size();
        ASSERT_TRUE(wait_for_call_in(lane, calls, 30s))
            << "lane " << lane << " did not call in again\n"
            << station.output_text();
        const auto after = recorded_shots(data_dir);
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [n, shot] : before) EXPECT_EQ(after.at(n).score, shot.score) << n;
    }

    std::set<int> all_lanes() const {
        std::set<int> all;
        for (int lane = 1; lane <= kLanes; ++lane) all.insert(lane);
        return all;
    }

    TempDataDir dir;
    std::vector<std::string> links_before;
    std::unique_ptr<RangeNamespaces> range;
    std::vector<std::unique_ptr<RangeLane>> lanes;
    std::optional<ThreadInNamespace> in_master;
    std::unique_ptr<TestRangeMaster> master;
};

TEST_F(RangeInNamespaces, eight_lanes_call_in_open_their_match_and_upload_every_shot_once) {
    // Discovery: one broadcast a second until every station has called in from its address.
    const bool all_called_in = eventually(
        [&] {
            master->send_discovery_to(range->broadcast_address(), "range master");
            return eventually(
                [&] {
                    bool all = true;
                    for (int lane = 1; lane <= kLanes; ++lane) {
                        all = all && !of_lane(*master, lane, "call in").empty();
                    }
                    return all;
                },
                1s);
        },
        40s);
    for (int lane = 1; lane <= kLanes; ++lane) {
        ASSERT_FALSE(of_lane(*master, lane, "call in").empty())
            << "lane " << lane << " never called in\n"
            << lanes[static_cast<std::size_t>(lane - 1)]->station().output_text();
    }
    ASSERT_TRUE(all_called_in);

    // "init": refused with "main" while a station still looks for its target, so sent again.
    std::set<int> waiting = all_lanes();
    eventually(
        [&] {
            command_lanes(waiting, "init", {"Shooter", "Club", "airrifle", "M", "ON", "60"});
            if (HasFatalFailure()) return true;
            for (auto it = waiting.begin(); it != waiting.end();) {
                it = last_status(*master, *it) == "ip_match_wait_sighters" ? waiting.erase(it)
                                                                           : std::next(it);
            }
            return waiting.empty();
        },
        30s, [] { std::this_thread::sleep_for(500ms); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waiting.empty()) << waiting.size() << " lanes refused every init";
    const std::pair<const char*, const char*> phases[] = {
        {"start sighters", "ip_match_sighters"},
        {"stop sighters", "ip_match_wait_start"},
        {"start match", "ip_match"},
    };
    for (const auto& [command, status] : phases) {
        ASSERT_NO_FATAL_FAILURE(command_lanes(all_lanes(), command));
        for (int lane = 1; lane <= kLanes; ++lane) {
            ASSERT_EQ(last_status(*master, lane), status) << "lane " << lane << ", " << command;
        }
    }

    // Ten shots a lane, the next one once the last one's upload has come; one station is
    // killed and started again after its fourth.
    constexpr int kKilledLane = 3;
    constexpr int kShotsBeforeKill = 4;
    for (int n = 1; n <= kShots; ++n) {
        if (n == kShotsBeforeKill + 1) {
            ASSERT_NO_FATAL_FAILURE(kill_and_restart_station(kKilledLane));
        }
        for (auto& lane : lanes) {
            const auto [x, y] = aim(lane->lane(), n);
            ASSERT_TRUE(lane->fire(x, y)) << "lane " << lane->lane();
        }
        for (int lane = 1; lane <= kLanes; ++lane) {
            ASSERT_TRUE(eventually(
                [&] {
                    return of_lane(*master, lane, "shot").size() >= static_cast<std::size_t>(n);
                },
                15s))
                << "lane " << lane << ", shot " << n << " not uploaded";
        }
    }
    std::this_thread::sleep_for(500ms);  // time for an upload that must not come

    for (int lane = 1; lane <= kLanes; ++lane) {
        SCOPED_TRACE("lane " + std::to_string(lane));
        const std::string address = range->lane_address(lane);
        for (const auto& m : master->messages()) {
            const Lines lines = m.lines();
            if (!lines.empty() && lines[0] == std::to_string(lane)) {
                EXPECT_EQ(m.from, address);
            }
        }
        const auto recorded = recorded_shots(lanes[static_cast<std::size_t>(lane - 1)]->data_dir());
        ASSERT_EQ(recorded.size(), static_cast<std::size_t>(kShots));
        std::map<int, Lines> uploads;
        for (const auto& m : of_lane(*master, lane, "shot")) {
            const Lines lines = m.lines();
            ASSERT_EQ(lines.size(), 6U) << m.text;
            EXPECT_TRUE(uploads.emplace(std::stoi(lines[3]), lines).second)
                << "shot " << lines[3] << " uploaded twice";
        }
        ASSERT_EQ(uploads.size(), static_cast<std::size_t>(kShots));
        for (int n = 1; n <= kShots; ++n) {
            SCOPED_TRACE("shot " + std::to_string(n));
            ASSERT_EQ(uploads.count(n), 1U);
            const Lines& upload = uploads.at(n);
            EXPECT_EQ(std::stod(upload[2]), recorded.at(n).score) << upload[2];
            const auto [x, y] = aim(lane, n);
            EXPECT_NEAR(std::stod(upload[4]), x, 0.5);
            EXPECT_NEAR(std::stod(upload[5]), y, 0.5);
        }
    }

    // "send all shots": every lane, the killed one too, holds its ten shots once, in order
    // (score, x, y a shot), with the scores of its journal.
    ASSERT_NO_FATAL_FAILURE(command_lanes(all_lanes(), "send all shots"));
    for (int lane = 1; lane <= kLanes; ++lane) {
        SCOPED_TRACE("lane " + std::to_string(lane));
        ASSERT_TRUE(eventually([&] { return !of_lane(*master, lane, "all shots").empty(); }, 10s));
        const auto replies = of_lane(*master, lane, "all shots");
        ASSERT_EQ(replies.size(), 1U);
        const Lines lines = replies.front().lines();
        ASSERT_EQ(lines.size(), 2U + 3U * kShots) << replies.front().text;
        const auto recorded = recorded_shots(lanes[static_cast<std::size_t>(lane - 1)]->data_dir());
        for (int n = 1; n <= kShots; ++n) {
            SCOPED_TRACE("shot " + std::to_string(n));
            const auto at = static_cast<std::size_t>(2 + 3 * (n - 1));
            EXPECT_EQ(std::stod(lines[at]), recorded.at(n).score) << lines[at];
            const auto [x, y] = aim(lane, n);
            EXPECT_NEAR(std::stod(lines[at + 1]), x, 0.5);
            EXPECT_NEAR(std::stod(lines[at + 2]), y, 0.5);
        }
    }
}

}  // namespace
}  // namespace halvik::testing

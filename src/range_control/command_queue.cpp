/*
 * Holds back the commands for each lane until the one before has been followed, could not be sent,
 * or has run out of time. push fills a lane's queue and depart moves its head into flight;
 * on_status, on_send_failed, overdue or clear ends the flight, and the next depart can send again.
 * The caller passes in the time, in seconds, and must use one clock throughout.
 */
#include "range_control/command_queue.h"

#include <algorithm>

namespace halvik::range {
namespace {

// The station's final status reply: a second after the message was handled, then 0.1 s per
// lane. Some commands send a reply of their own first, after its own delay.
constexpr double kFinalWait = 1.0;
constexpr double kStatusPerLane = 0.1;
// Timers on the two sides run apart a little.
constexpr double kEarlyTolerance = 0.05;

double first_reply_delay(const std::string& type, int lane) {
    if (type == "status?") return 0.1 * lane;
    if (type == "send all shots") return 0.2 * lane;
    if (type == "ping") return 0.05 * lane;
    return 0;
}

}  // namespace

double follow_margin(const std::string& type) {
    return type == "init" ? kInitFollowMargin : kFollowMargin;
}

double final_status_delay(const std::string& type, int lane) {
    // "start match" on lane 5 gives 0 + 1.0 + 0.5 = 1.5 s; "status?" on the same lane gives 0.5 +
    // 1.0 + 0.5 = 2.0 s because its own reply comes first.
    return first_reply_delay(type, lane) + kFinalWait + kStatusPerLane * lane;
}

std::optional<std::string> expected_status(const std::string& type) {
    if (type == "init") return "ip_match_wait_sighters";
    if (type == "start sighters") return "ip_match_sighters";
    if (type == "stop sighters") return "ip_match_wait_start";
    if (type == "start match") return "ip_match";
    if (type == "halt") return "halt";
    // With none, on_status accepts whatever status arrives once the reply is due.
    return std::nullopt;
}

void CommandQueues::push(int lane, LaneCommand command) {
    lanes_[lane].waiting.push_back(std::move(command));
}

std::vector<Departure> CommandQueues::depart(double now) {
    std::vector<Departure> leaving;
    for (auto& [lane, q] : lanes_) {
        if (q.flight || q.waiting.empty()) continue;
        LaneCommand command = std::move(q.waiting.front());
        q.waiting.pop_front();
        const double due = now + final_status_delay(command.type, lane);
        // "start match" leaving for lane 5 at 100 is due at 101.5, so replies count from 101.45
        // and the deadline is 103.5. The flight keeps a copy of the command, because a failure has
        // to hand it back after the original is moved out below.
        q.flight = Flight{command, due - kEarlyTolerance, due + follow_margin(command.type), {}, 0};
        leaving.push_back({lane, std::move(command)});
    }
    return leaving;
}

bool CommandQueues::on_status(int lane, const std::string& status, double now) {
    const auto it = lanes_.find(lane);
    if (it == lanes_.end() || !it->second.flight || now < it->second.flight->reply_from) {
        return false;
    }
    Flight& flight = *it->second.flight;
    const auto expected = expected_status(flight.command.type);
    if (expected && status != *expected) {
        // Just the first wrong status sets the probe time. Later ones, including answers to
        // probes, update last_status without pushing the next probe back.
        if (flight.last_status.empty()) flight.next_probe = now + kProbeEvery;
        flight.last_status = status;
        return false;
    }
    it->second.flight.reset();
    return true;
}

std::optional<Unfollowed> CommandQueues::on_send_failed(int lane, const std::string& error) {
    const auto it = lanes_.find(lane);
    if (it == lanes_.end() || !it->second.flight) return std::nullopt;
    Unfollowed failed{lane, std::move(it->second.flight->command), error};
    it->second.flight.reset();
    return failed;
}

std::vector<Unfollowed> CommandQueues::overdue(double now) {
    std::vector<Unfollowed> late;
    for (auto& [lane, q] : lanes_) {
        // Giving up frees the lane but leaves its waiting commands, so the next depart sends the
        // following one.
        if (q.flight && now > q.flight->deadline) {
            const std::string why = q.flight->last_status.empty()
                                        ? "no status reply"
                                        : "status " + q.flight->last_status;
            late.push_back({lane, std::move(q.flight->command), why});
            q.flight.reset();
        }
    }
    return late;
}

std::vector<int> CommandQueues::due_for_probe(double now) {
    std::vector<int> due;
    for (auto& [lane, q] : lanes_) {
        // A lane that has sent no final reply is not probed; it simply runs to its deadline. For
        // an "init" due at 101.5 and answered wrongly then, probes fall due from 103.0 every 1.5 s
        // until 109.5.
        if (q.flight && !q.flight->last_status.empty() && now >= q.flight->next_probe) {
            q.flight->next_probe = now + kProbeEvery;
            due.push_back(lane);
        }
    }
    return due;
}

void CommandQueues::clear(int lane) {
    lanes_.erase(lane);
}

bool CommandQueues::idle() const {
    // A lane with commands waiting is busy even with nothing in flight; no lanes at all counts as
    // idle.
    return std::all_of(lanes_.begin(), lanes_.end(), [](const auto& entry) {
        return !entry.second.flight && entry.second.waiting.empty();
    });
}

bool CommandQueues::idle(int lane) const {
    const auto it = lanes_.find(lane);
    return it == lanes_.end() || (!it->second.flight && it->second.waiting.empty());
}

}  // namespace halvik::range

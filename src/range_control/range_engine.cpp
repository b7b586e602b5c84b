/*
 * Runs a relay from its start list to its results. Commands from the officer, from ended timers
 * and from reconciliation go into queues_ by lane, and send_departures() turns those that may
 * leave into messages on link_, whose callback reports a failed send. Answers enter at
 * on_message(), which updates lanes_ first and then passes statuses to queues_ and shots to book_.
 * tick() has to be called regularly, since silence, overdue commands, timed stops and idle polls
 * are noticed only there. An event must be open before a start list can be loaded.
 */
#include "range_control/range_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/console.h"
#include "core/decimal_text.h"
#include "range_link/message_format.h"
#include "session/score_rules.h"

namespace halvik::range {
namespace {

// No list means all lanes; {3} gives "lane 3" and {1, 2} gives "lanes 1,2".
std::string lanes_text(const std::optional<std::vector<int>>& lanes) {
    if (!lanes) return "all lanes";
    std::string text = "lane";
    if (lanes->size() > 1) text += 's';
    for (std::size_t i = 0; i < lanes->size(); ++i) {
        text += (i == 0 ? " " : ",") + std::to_string((*lanes)[i]);
    }
    return text;
}

std::string lane_name(int lane) {
    return "lane " + std::to_string(lane);
}

}  // namespace

// UTC to the second, for the stamps that are stored. Timers and lane ages use clock_ instead, so
// the two kinds of time must not be mixed.
std::string wall_time_text() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

RangeEngine::RangeEngine(ResultStore& store, StationLink& link, Clock& clock, int station_port)
    : store_(store), link_(link), clock_(clock), book_(store, scorer_), lanes_(station_port) {}

void RangeEngine::open_event(const std::string& name) {
    event_id_ = store_.open_event(name);
    book_.open_event(*event_id_);
    start_list_ = store_.start_list(*event_id_);
    // An empty stored list counts as none loaded, and lane_allowed() then lets every lane in.
    start_list_loaded_ = !start_list_.entries().empty();
    // Opened again while a relay runs: its matches are the lanes' current ones.
    const auto matches = store_.matches(*event_id_);
    // The relay of the last match the store returns is taken as the running one. 0 means no relay:
    // relay_lanes() then falls back to the known lanes and results_lines() has nothing to show.
    relay_ = matches.empty() ? 0 : matches.back().entry.relay;
    console::line("event \"" + name + "\" open, " + std::to_string(start_list_.entries().size()) +
                  " start list entries");
}

void RangeEngine::load_start_list(const StartList& list) {
    if (!event_id_) throw std::runtime_error("no event is open (event NAME)");
    // Saved before it takes effect in memory, so if saving throws, the engine goes on with the
    // list it had.
    store_.save_start_list(*event_id_, list);
    start_list_ = list;
    start_list_loaded_ = true;
    console::line("start list: " + std::to_string(list.entries().size()) + " entries");
}

void RangeEngine::set_station(int lane, const std::string& address, int port) {
    lanes_.set_station(lane, address, port);
    // set_station() has just made sure of the row, so find() is not null. The port is read back
    // because a given port of 0 leaves the row's own in force.
    console::line(lane_name(lane) + ": station at " + address + ":" +
                  std::to_string(lanes_.find(lane)->port));
}

bool RangeEngine::lane_allowed(int lane) const {
    return !start_list_loaded_ || start_list_.has_lane(lane);
}

// With a relay running the start list decides, so a lane that has not called in yet is included
// too. Without one, each lane that has a row is meant.
std::vector<int> RangeEngine::relay_lanes() const {
    std::vector<int> found;
    if (relay_ > 0) {
        for (const StartEntry& e : start_list_.relay(relay_)) found.push_back(e.lane);
    } else {
        for (const auto& [lane, row] : lanes_.rows()) found.push_back(lane);
    }
    return found;
}

void RangeEngine::queue(int lane, LaneCommand command) {
    // Pushing alone sends nothing; the departure step right after it saves the command from
    // waiting for the next tick.
    queues_.push(lane, std::move(command));
    send_departures();
}

void RangeEngine::init(int relay) {
    const std::vector<StartEntry> entries = start_list_.relay(relay);
    // A relay that is not in the list changes nothing: the running relay and its timers stay.
    if (entries.empty()) {
        console::line("init: relay " + std::to_string(relay) + " is not in the start list");
        return;
    }
    relay_ = relay;
    // Timers without a lane list look up the relay's lanes when they end, so a stop left over from
    // the previous relay would hit the lanes of this one.
    timers_.clear();
    const std::string at = wall_time_text();
    for (const StartEntry& e : entries) {
        // The match is started in the book before its init can leave, so what the lane sends in
        // answer meets the new match.
        const long long match = book_.start_match(e, at);
        console::line(lane_name(e.lane) + ": init " + e.shooter + ", " + e.discipline + ", " +
                      std::to_string(e.shots) + " shots (match " + std::to_string(match) + ")");
        queue(e.lane, {"init", init_body(e), e.lane});
    }
}

void RangeEngine::command(const std::string& type, const std::optional<std::vector<int>>& lanes,
                          const std::vector<std::string>& body) {
    // Each target gets a message of its own. When lanes were named it carries the lane's number;
    // when none were, it carries 0.
    const std::vector<int> targets = lanes ? *lanes : relay_lanes();
    console::line(type + ": " + lanes_text(lanes));
    for (int lane : targets) queue(lane, {type, body, lanes ? lane : 0});
    // Comes after the loop so that the "send all shots" added for "stop match" stands behind the
    // stop itself in each lane's queue.
    after_command(type, lanes);
}

// What a phase command starts or ends besides itself: the timed stops, and the comparison
// with each station's own list once its match has ended.
void RangeEngine::after_command(const std::string& type,
                                const std::optional<std::vector<int>>& lanes) {
    const double now = clock_.now();
    const auto drop_timers = [&](const std::string& stop) {
        std::erase_if(timers_, [&](const PhaseTimer& t) { return t.stop_type == stop; });
    };
    // A sighting or match time of 0 means no timed stop; the phase then lasts until someone sends
    // one.
    if (type == "start sighters" && sighting_time_ > 0) {
        drop_timers("stop sighters");
        timers_.push_back({"stop sighters", lanes, sighting_time_, now + sighting_time_, {}});
    } else if (type == "start match") {
        // The match ends the sighting, so a sighter stop still pending must not fire into it.
        drop_timers("stop sighters");
        if (match_time_ > 0) {
            drop_timers("stop match");
            timers_.push_back({"stop match", lanes, match_time_, now + match_time_, {}});
        }
    } else if (type == "stop sighters" || type == "stop match") {
        drop_timers(type);
    } else if (type == "halt") {
        for (PhaseTimer& t : timers_) {
            // Keeps the time left, not below 0. A timer that is halted already keeps its first
            // value, so a second halt takes nothing more away: due at 600 and halted at 450, it
            // holds 150 however often halt is sent.
            if (!t.remaining) t.remaining = std::max(0.0, t.due - now);
        }
    } else if (type == "continue" || type == "continue_clock_reset") {
        for (PhaseTimer& t : timers_) {
            // Continued at 500, the timer with 150 left is due at 650, while
            // "continue_clock_reset" grants its full time again: with 900 it is due at 1400. For a
            // timer that was not halted, "continue" computes the due time it already had.
            t.due = now + (type == "continue" ? t.remaining.value_or(t.due - now) : t.full);
            t.remaining.reset();
        }
    }
    if (type == "stop match") {
        for (int lane : lanes ? *lanes : relay_lanes()) {
            // The mark keeps the "ip_match_ended" status that follows from asking for the list a
            // second time. A match that ends without this command is left to on_message().
            if (const auto match = book_.current_match(lane)) reconciled_at_end_[*match] = true;
            queue(lane, {"send all shots", {}, lane});
        }
    }
}

void RangeEngine::discover() {
    console::line("discovery: announced");
    link_.announce();
}

// A station's list says something about the match only while it is in the remote match: a
// restarted station shows "main" until its shooter resumes the session.
void RangeEngine::reconcile_later(int lane) {
    if (!book_.current_match(lane)) return;
    const LaneRow* row = lanes_.find(lane);
    if (row != nullptr && row->status.starts_with("ip_")) {
        // Cleared before the list is asked for, so the lane's next "ip_" status does not ask
        // again.
        reconcile_pending_.erase(lane);
        queue(lane, {"send all shots", {}, lane});
    } else if (reconcile_pending_.insert(lane).second) {
        // insert() succeeds only if the lane was not waiting yet, so repeated calls add one
        // "status?" at most. Once a status starting with "ip_" arrives, on_message() calls this
        // method again and the list is asked for.
        queue(lane, {"status?", {}, lane});
    }
}

void RangeEngine::send_departures() {
    for (Departure& d : queues_.depart(clock_.now())) {
        const LaneRow* row = lanes_.find(d.lane);
        const std::string text = build_message(d.command.wire_lane, d.command.type, d.command.body);
        // A relay's lane can be given commands before its address is known. The queue hears of the
        // failure here, as it would from the link, and what it gives up on is reported.
        if (row == nullptr || row->address.empty()) {
            if (auto failed = queues_.on_send_failed(d.lane, "no station known")) {
                report_unfollowed(*failed);
            }
            continue;
        }
        // The callback may run long after this loop has ended, so it takes the lane number and
        // looks the row up again instead of holding on to d or row.
        const int lane = d.lane;
        // The station empties its session as it starts the match; what comes later counts.
        if (d.command.type == "start match") book_.begin_match_phase(lane);
        link_.send(row->address, row->port, text, [this, lane](const std::string& error) {
            if (error.empty()) return;
            const LaneRow* known = lanes_.find(lane);
            // Has to be read before unreachable(), which sets lost_since; after it, even a first
            // failure would look like a lane lost before.
            const bool lost_already = known != nullptr && known->lost_since.has_value();
            lanes_.unreachable(lane, clock_.now());
            if (auto failed = queues_.on_send_failed(lane, error)) {
                // A lost lane is asked for its status now and then; each refusal is no news.
                if (!(lost_already && failed->command.type == "status?")) {
                    report_unfollowed(*failed);
                }
            }
            // What waits behind it would fail the same way; the officer sends it again.
            queues_.clear(lane);
        });
    }
}

void RangeEngine::report_unfollowed(const Unfollowed& u) {
    const std::string what = "did not follow \"" + u.command.type + "\": " + u.why;
    // The status the command should lead to is kept with the report, so on_message() can withdraw
    // it when the lane shows that status late. A command without one stores an empty text and is
    // cleared by the next command followed.
    lanes_.not_followed(u.lane, what, expected_status(u.command.type).value_or(""));
    console::line(lane_name(u.lane) + " " + what);
}

void RangeEngine::on_message(const std::string& text, const std::string& peer) {
    const double now = clock_.now();
    const ParsedStationMessage parsed = parse_station_message(text);
    if (!parsed.message) {
        console::line("dropped a message from " + peer + ": " + parsed.reason);
        return;
    }
    const StationMessage& m = *parsed.message;
    // Refused before heard() is called, so a lane outside the start list never gets a row through
    // its messages and is not polled because of them.
    if (!lane_allowed(m.lane)) {
        console::line("dropped a message from " + peer + ": " + lane_name(m.lane) +
                      " is not in the start list");
        return;
    }
    const LaneRow* before = lanes_.find(m.lane);
    // Has to be taken before heard(), which creates the row and sets last_message. A row made by
    // set_station() still has 0 there and counts as not heard.
    const bool first_heard = before == nullptr || before->last_message == 0;
    // Asked for its list once this message (a status, maybe) has been taken in.
    bool ask_for_list = false;
    // This also makes the sender's address the one that later commands go to, replacing one set by
    // hand; the port stays.
    if (lanes_.heard(m.lane, peer, now)) {
        console::line(lane_name(m.lane) + " restored");
        ask_for_list = true;
    } else if (first_heard && book_.in_match_phase(m.lane)) {
        // This program started again while the match ran: what was sent meanwhile is missing.
        ask_for_list = true;
    }
    const std::string at = wall_time_text();
    switch (m.kind) {
        case StationMessage::Kind::STATUS: {
            // The row exists since heard() above. It still holds the previous status here, which
            // the tests below compare with the new one.
            if (const LaneRow* row = lanes_.find(m.lane); row->status != m.status) {
                console::line(lane_name(m.lane) + " status " + m.status);
                // Out of the remote match in the middle of it (a restarted station): once it
                // is back, its list is compared with what is stored.
                if (row->status.starts_with("ip_") && !m.status.starts_with("ip_") &&
                    book_.in_match_phase(m.lane)) {
                    reconcile_pending_.insert(m.lane);
                }
                if (!row->late_status.empty() && row->late_status == m.status) {
                    console::line(lane_name(m.lane) + " followed late: " + m.status);
                    lanes_.followed(m.lane);
                }
            }
            // Must follow the comparison above and precede reconcile_later(), which reads the
            // status from the row. With the old "main" still there, it would find the lane waiting
            // already and ask for nothing.
            lanes_.set_status(m.lane, m.status);
            if (m.status == "ip_match") book_.begin_match_phase(m.lane);
            if (reconcile_pending_.count(m.lane) != 0 && m.status.starts_with("ip_")) {
                reconcile_later(m.lane);
            }
            // A command that leads to no particular status (a lost "send all shots") counts
            // as followed once the lane follows the next one.
            if (queues_.on_status(m.lane, m.status, now) &&
                lanes_.find(m.lane)->late_status.empty()) {
                // A report that has a late status is not cleared here; it stays until that very
                // status arrives.
                lanes_.followed(m.lane);
            }
            const auto match = book_.current_match(m.lane);
            // The flag lets the end of a match count once: neither a repeated "ip_match_ended" nor
            // one that follows a "stop match" sent from here asks for the list again. An unknown
            // match starts as false.
            if (m.status == "ip_match_ended" && match && !reconciled_at_end_[*match]) {
                reconciled_at_end_[*match] = true;
                console::line(lane_name(m.lane) + ": match ended");
                reconcile_later(m.lane);
            }
            break;
        }
        case StationMessage::Kind::CALL_IN:
            // heard() has stored the address and the time already, so only the log line is left to
            // do.
            console::line(lane_name(m.lane) + " called in from " + peer);
            break;
        case StationMessage::Kind::SHOT: {
            const auto outcome = book_.add_upload(m.lane, m.shot_number, m.shot, at);
            // Whether a shot is a sighter is decided by the book from the state of the lane's
            // match, not by the kind of message.
            const bool sighter = outcome == ResultBook::Outcome::SIGHTER;
            std::string line = lane_name(m.lane) + (sighter ? " sighter " : " shot ") +
                               std::to_string(m.shot_number) + ": " +
                               shot_text(m.shot.score_text, m.shot.x, m.shot.y);
            switch (outcome) {
                case ResultBook::Outcome::STORED:
                case ResultBook::Outcome::SIGHTER:
                    break;
                case ResultBook::Outcome::DUPLICATE:
                    line += " (stored already)";
                    break;
                case ResultBook::Outcome::DIFFERENT:
                    line += " DIFFERS from the stored shot";
                    break;
                case ResultBook::Outcome::NO_MATCH:
                    line += " dropped: no init sent";
                    break;
            }
            console::line(line);
            break;
        }
        case StationMessage::Kind::ALL_SHOTS: {
            const Reconciliation r = book_.reconcile(m.lane, m.shots, at);
            if (r.sighting) {
                console::line(lane_name(m.lane) + " lists " + std::to_string(m.shots.size()) +
                              " sighting shots: nothing compared before the match");
                // Leaves only the switch; the steps after it still run.
                break;
            }
            console::line(lane_name(m.lane) + " lists " + std::to_string(m.shots.size()) +
                          " shots: " + std::to_string(r.filled) + " filled in, " +
                          std::to_string(r.differences.size()) + " different");
            for (const ShotDifference& d : r.differences) {
                console::line(lane_name(m.lane) + " shot " + std::to_string(d.number) +
                              " differs: stored \"" + d.stored + "\", station \"" + d.reported +
                              "\"");
            }
            break;
        }
        case StationMessage::Kind::NOTE: {
            // A note from a lane without a current match is passed on under match id 0 instead of
            // being dropped.
            store_.add_note(book_.current_match(m.lane).value_or(0), m.lane, m.note, at);
            console::line(lane_name(m.lane) + " note: " + m.note);
            break;
        }
    }
    if (ask_for_list) reconcile_later(m.lane);
    // Whatever this message has released or added in the queues leaves now, without waiting for a
    // tick.
    send_departures();
}

void RangeEngine::poll_idle_lanes() {
    const double now = clock_.now();
    for (const auto& [lane, row] : lanes_.rows()) {
        if (row.address.empty() || !queues_.idle(lane)) continue;
        // The later of the last message and the last poll counts, so a silent lane is not asked
        // again on every tick: heard at 100 and polled at 110, it is asked again at 120 at the
        // earliest. Lost lanes are polled as well, and an answer restores them.
        const double heard = std::max(row.last_message, last_poll_[lane]);
        if (now - heard >= kPollEvery) {
            last_poll_[lane] = now;
            // Only pushed, since tick() sends the departures right after this method.
            queues_.push(lane, {"status?", {}, lane});
        }
    }
}

void RangeEngine::tick() {
    const double now = clock_.now();
    for (const Unfollowed& u : queues_.overdue(now)) report_unfollowed(u);
    for (int lane : lanes_.mark_silent(now)) {
        console::line(lane_name(lane) + " lost: nothing heard for " +
                      std::to_string(static_cast<int>(kLostAfter)) + " s");
        // Commands still waiting are not kept for the lane's return, when they might no longer fit
        // the phase.
        queues_.clear(lane);
    }
    // Ended timers are moved out first because command() leads to after_command(), which erases
    // from and adds to timers_ itself; called inside erase_if, it would change the vector during
    // the pass.
    std::vector<PhaseTimer> ended;
    std::erase_if(timers_, [&](const PhaseTimer& t) {
        // A halted timer does not end even when its old due time has passed; "continue" has to
        // clear remaining first.
        if (t.remaining || t.due > now) return false;
        ended.push_back(t);
        return true;
    });
    for (const PhaseTimer& t : ended) {
        console::line("time is up: " + t.stop_type);
        command(t.stop_type, t.lanes);
    }
    // A station that is slow to follow (opening its match window) is asked again.
    for (int lane : queues_.due_for_probe(now)) {
        if (const LaneRow* row = lanes_.find(lane); row != nullptr && !row->address.empty()) {
            // The probe goes straight to the link, past the queue, because the command it asks
            // about is still open there. Its own failure is ignored: overdue() and mark_silent()
            // deal with a lane that stays quiet.
            link_.send(row->address, row->port, build_message(lane, "status?", {}),
                       [](const std::string&) {});
        }
    }
    poll_idle_lanes();
    send_departures();
}

std::vector<std::string> RangeEngine::results_lines() {
    std::vector<std::string> lines;
    if (relay_ == 0) return {"results: no relay initialised"};
    lines.push_back("results of relay " + std::to_string(relay_) + ":");
    for (const RankedCompetitor& r : book_.ranking(relay_)) {
        const Competitor& c = r.competitor;
        const auto match = book_.current_match(c.lane);
        // Place, total and inner tens come from the ranking, while the shot and doubtful counts
        // come from the lane's current match. A competitor without one is listed with 0 shots.
        const Standing s = match ? book_.standing(*match) : Standing{};
        std::string line = std::to_string(r.place) + ". " + lane_name(c.lane) + " " + c.shooter +
                           ": " + counted_score_text(c.total, c.decimals) + ", " +
                           std::to_string(c.inner_tens) + " inner tens, " +
                           std::to_string(s.shots) + " shots";
        if (s.doubtful > 0) line += ", " + std::to_string(s.doubtful) + " doubtful";
        if (match) {
            const auto differences = store_.differences(*match).size();
            if (differences > 0) line += ", " + std::to_string(differences) + " differences";
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> RangeEngine::lane_lines() {
    std::vector<std::string> lines;
    const double now = clock_.now();
    for (const auto& [lane, row] : lanes_.rows()) {
        std::string line = lane_name(lane) + " " + row.address + ":" + std::to_string(row.port) +
                           " status " + (row.status.empty() ? "-" : row.status);
        if (const auto match = book_.current_match(lane)) {
            const MatchRecord* m = book_.match(*match);
            const Standing s = book_.standing(*match);
            line += ", " + m->entry.shooter + ", " + m->entry.discipline + ", " +
                    std::to_string(s.shots) + " shots, total " +
                    counted_score_text(s.total, m->entry.decimals) + ", " +
                    std::to_string(s.inner_tens) + " inner tens";
            if (s.last_shot) {
                line +=
                    ", last " + shot_text(s.last_shot->score_text, s.last_shot->x, s.last_shot->y);
            }
        }
        // 0 stands for never heard, and an age computed from it would just be the engine's clock.
        // The cast drops the fraction, so 9.8 seconds shows as 9.
        if (row.last_message > 0) {
            line +=
                ", heard " + std::to_string(static_cast<int>(now - row.last_message)) + " s ago";
        }
        // Counts from the moment the loss was noticed, not from the last message: heard at 100 and
        // marked at 130, the lane shows "heard 35 s ago" and "LOST for 5 s" at 135.
        if (row.lost_since) {
            line += ", LOST for " + std::to_string(static_cast<int>(now - *row.lost_since)) + " s";
        }
        if (!row.not_followed.empty()) line += ", " + row.not_followed;
        lines.push_back(line);
    }
    return lines;
}

}  // namespace halvik::range

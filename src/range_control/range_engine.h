#pragma once
// The range officer's engine: the event and its start list, the lanes that called in, one
// command queue per lane, the timed phases, and every message from the stations stored in the
// results as it arrives. It runs on one thread: the program hands it each complete message
// and calls tick() a few times a second; everything it does is written to the console.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clock.h"
#include "range_control/command_queue.h"
#include "range_control/lane_table.h"
#include "range_control/result_book.h"
#include "range_control/start_list.h"
#include "range_control/station_link.h"

namespace halvik::range {

class RangeEngine {
  public:
    RangeEngine(ResultStore& store, StationLink& link, Clock& clock, int station_port);

    void open_event(const std::string& name);
    // Refused (std::runtime_error) before an event is open.
    void load_start_list(const StartList& list);
    // Where a lane's station listens, when it is not where its messages came from.
    void set_station(int lane, const std::string& address, int port);

    // A match for every lane of the relay, each sent its own "init".
    void init(int relay);
    // Every lane of the current relay (lane line 0), or the listed lanes (each its own number).
    // "light" takes the per cent as its one body line.
    void command(const std::string& type, const std::optional<std::vector<int>>& lanes,
                 const std::vector<std::string>& body = {});
    void discover();
    // Seconds; 0 leaves the phase to the officer.
    void set_sighting_time(double seconds) { sighting_time_ = seconds; }
    void set_match_time(double seconds) { match_time_ = seconds; }

    // One complete message from a station, as received, and where it came from.
    void on_message(const std::string& text, const std::string& peer);
    // Sends what is due, gives up overdue commands, ends timed phases, marks silent lanes.
    void tick();
    // Nothing queued or in flight.
    bool idle() const { return queues_.idle(); }

    // The relay's ranking and each lane's standing, as printed by `results`.
    std::vector<std::string> results_lines();
    std::vector<std::string> lane_lines();

    // A timed phase that is running: the stop the engine will send, and the seconds left
    // (held while the range is halted).
    struct Countdown {
        std::string stop_type;
        double remaining = 0;
        bool halted = false;
    };
    std::vector<Countdown> countdowns() const;
    std::optional<long long> event_id() const { return event_id_; }
    const StartList& start_list() const { return start_list_; }

    ResultBook& book() { return book_; }
    const LaneTable& lanes() const { return lanes_; }
    int relay() const { return relay_; }

  private:
    struct PhaseTimer {
        std::string stop_type;
        std::optional<std::vector<int>> lanes;
        double full = 0;
        double due = 0;
        std::optional<double> remaining;  // while halted
    };
    std::vector<int> relay_lanes() const;
    void queue(int lane, LaneCommand command);
    void send_departures();
    void report_unfollowed(const Unfollowed& u);
    void after_command(const std::string& type, const std::optional<std::vector<int>>& lanes);
    void poll_idle_lanes();
    void reconcile_later(int lane);
    bool lane_allowed(int lane) const;

    ResultStore& store_;
    StationLink& link_;
    Clock& clock_;
    ShotScorer scorer_;
    ResultBook book_;
    LaneTable lanes_;
    CommandQueues queues_;
    std::optional<long long> event_id_;
    StartList start_list_;
    bool start_list_loaded_ = false;
    int relay_ = 0;
    double sighting_time_ = 0;
    double match_time_ = 0;
    std::vector<PhaseTimer> timers_;
    std::map<int, double> last_poll_;
    std::map<long long, bool> reconciled_at_end_;  // match -> asked after its end
    std::set<int> reconcile_pending_;  // lanes to ask for all shots once they are in the match
};

// UTC, "2027-01-04T01:02:03Z".
std::string wall_time_text();

}  // namespace halvik::range

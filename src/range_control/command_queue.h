#pragma once
// One queue of commands per lane. A station answers every command it obeys with a status reply
// 1 s plus 0.1 s per lane after the command (later still after the replies some commands send
// first), and a master must wait for that reply before the next command to the same station.
// So each lane has at most one command in flight; the next leaves when the status reply
// arrives, or when the lane did not follow within kFollowMargin after the reply was due.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace halvik::range {

inline constexpr double kFollowMargin = 2.0;
// An "init" opens the station's match window first, which takes a few seconds on a slow PC.
inline constexpr double kInitFollowMargin = 8.0;
inline constexpr double kProbeEvery = 1.5;

struct LaneCommand {
    std::string type;               // the type line, e.g. "start match"
    std::vector<std::string> body;  // e.g. the six lines of an "init"
    int wire_lane = 0;              // the lane line: the lane's own number, or 0 for every lane
};

// How long after its final reply was due a command may still be followed.
double follow_margin(const std::string& type);

// The earliest moment after sending at which the command's final status reply can come.
double final_status_delay(const std::string& type, int lane);

// The status a station reports once it has followed the command; none where it depends on the
// state before.
std::optional<std::string> expected_status(const std::string& type);

struct Departure {
    int lane = 0;
    LaneCommand command;
};

struct Unfollowed {
    int lane = 0;
    LaneCommand command;
    std::string why;
};

class CommandQueues {
  public:
    void push(int lane, LaneCommand command);
    // The commands that leave now: the head of every lane with nothing in flight.
    std::vector<Departure> depart(double now);
    // A status reply from the lane. The command in flight is done when this is its final reply
    // and, for a command that leads to a known status, when it is that status: a station may
    // take longer than its reply (opening the match window), so a wrong status waits for a
    // right one until the bound. Never reports anything itself; overdue() does.
    // True when it completed the command in flight.
    bool on_status(int lane, const std::string& status, double now);
    // The command in flight could not be sent.
    std::optional<Unfollowed> on_send_failed(int lane, const std::string& error);
    // Commands not followed by the bound at `now`: each is given up, with the status the lane
    // reported instead, if any.
    std::vector<Unfollowed> overdue(double now);
    // Lanes whose last final reply was not the status the command leads to, due to be asked
    // again ("status?", outside the queue) at `now`: every kProbeEvery seconds until the bound.
    std::vector<int> due_for_probe(double now);
    // Drops everything queued for the lane (it is lost), the flight included.
    void clear(int lane);

    bool idle() const;
    bool idle(int lane) const;

  private:
    struct Flight {
        LaneCommand command;
        double reply_from = 0;  // a status before this answers an earlier command
        double deadline = 0;
        std::string last_status;  // the last final reply that was not the expected one
        double next_probe = 0;
    };
    struct Lane {
        std::deque<LaneCommand> waiting;
        std::optional<Flight> flight;
    };
    std::map<int, Lane> lanes_;
};

}  // namespace halvik::range

#pragma once
// One row per lane that called in: where its station is, what it last said and when. A lane
// that has said nothing for kLostAfter seconds, or whose station could not be reached, is lost
// from that moment; the next message from it restores it.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace halvik::range {

// The engine asks an idle lane for its status every kPollEvery seconds, so a station that
// answers is never silent this long.
inline constexpr double kPollEvery = 10.0;
inline constexpr double kLostAfter = 30.0;

struct LaneRow {
    int lane = 0;
    std::string address;
    int port = 0;             // the station's command port
    std::string status;       // the last status reply, e.g. "ip_match"
    double last_message = 0;  // engine seconds; 0 before the first message
    std::optional<double> lost_since;
    std::string not_followed;  // the last command the lane did not follow, with why
    std::string late_status;   // the status that shows it followed after all
};

class LaneTable {
  public:
    explicit LaneTable(int default_port) : default_port_(default_port) {}

    // Where the officer says a lane's station is (a port of 0 keeps the default).
    void set_station(int lane, const std::string& address, int port);
    // A message from the lane came from this address. Returns true when the lane was lost and
    // is now restored.
    bool heard(int lane, const std::string& address, double now);
    void set_status(int lane, const std::string& status);
    // The lane could not be reached: lost from now, unless lost already.
    void unreachable(int lane, double now);
    void not_followed(int lane, const std::string& what, const std::string& late_status);
    void followed(int lane);
    // Lanes newly lost by silence at `now`.
    std::vector<int> mark_silent(double now);

    const LaneRow* find(int lane) const;
    const std::map<int, LaneRow>& rows() const { return rows_; }

  private:
    LaneRow& row(int lane);
    int default_port_;
    std::map<int, LaneRow> rows_;
};

}  // namespace halvik::range

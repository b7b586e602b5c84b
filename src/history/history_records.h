#pragma once
// The shooter's history as the database keeps it: one record per finished session, with its
// shots in firing order.

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace halvik {

// The database cannot be opened, read or written (locked, corrupt, full disk, newer schema).
class HistoryError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class SessionKind { practice, standalone_match, remote_match };

// "practice", "standalone match", "remote match": the texts the database and the exports use.
std::string_view session_kind_text(SessionKind kind);
std::optional<SessionKind> session_kind_from_text(std::string_view text);

struct HistoryShot {
    int seq = 0;              // 1.. in firing order within the session
    int number = 0;           // the counted shot's number, or the sighter's own count
    std::string kind;         // "counted", "sighter" or "miss"
    std::optional<double> x;  // mm from the centre, y up; none for a miss
    std::optional<double> y;
    double score = 0;  // as counted (a miss 0)
    bool inner_ten = false;
    int string = 0;                                    // the string of ten (0 for a sighter)
    double time = 0;                                   // seconds from the session's start
    std::optional<std::array<double, 3>> uncertainty;  // covariance xx, yy, xy in mm^2
    std::optional<std::array<int, 4>> raw;             // the captures of the shot's frame
    std::optional<int> temperature;
};

struct HistorySession {
    std::int64_t id = 0;  // the database's row id (0 until written)
    std::string key;      // stable over writes of the same session
    std::string shooter;
    std::string club;
    std::string discipline;  // the catalogue identifier
    bool decimals = false;
    std::string series;
    std::string date;                  // the session's date text, "4-Jan-2027"
    std::optional<double> start_time;  // Unix seconds
    std::optional<double> end_time;
    SessionKind kind = SessionKind::practice;
    double total = 0;
    int inner_tens = 0;
    int shots_counted = 0;              // counted shots and misses
    std::optional<double> mean_radius;  // of the counted shots' positions, mm
    std::vector<HistoryShot> shots;     // filled when written, or read with the shots
};

struct HistoryFilter {
    std::optional<std::string> shooter;
    std::optional<std::string> discipline;
};

}  // namespace halvik

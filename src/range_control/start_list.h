#pragma once
// The start list of an event: which shooter stands on which lane in which relay, and the six
// lines of the "init" each lane is sent. Read from CSV with the columns
// relay,lane,shooter,club,discipline,series,decimals,shots.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace halvik::range {

struct StartEntry {
    int relay = 0;
    int lane = 0;
    std::string shooter;
    std::string club;
    std::string discipline;  // an identifier of the station's discipline catalogue
    std::string series;
    bool decimals = false;  // "ON" or "OFF" in the file and on the wire
    int shots = 0;          // match shots
    bool operator==(const StartEntry&) const = default;
};

// The body lines of the "init" message for this entry.
std::vector<std::string> init_body(const StartEntry& entry);

class StartListError : public std::runtime_error {
  public:
    StartListError(int line, const std::string& what)
        : std::runtime_error("start list line " + std::to_string(line) + ": " + what),
          line_(line) {}
    int line() const { return line_; }

  private:
    int line_;
};

class StartList {
  public:
    StartList() = default;
    explicit StartList(std::vector<StartEntry> entries) : entries_(std::move(entries)) {}

    const std::vector<StartEntry>& entries() const { return entries_; }
    // The entries of one relay, by lane.
    std::vector<StartEntry> relay(int relay) const;
    // The entry of a lane in a relay, or nullptr.
    const StartEntry* find(int relay, int lane) const;
    // Whether any relay has this lane.
    bool has_lane(int lane) const;

  private:
    std::vector<StartEntry> entries_;
};

// The whole file, its first line the column names. Throws StartListError with the line number
// for a missing or extra column, a bad number, an unknown discipline, a decimals word other
// than ON or OFF, a control character in a field, or a lane named twice in one relay.
StartList parse_start_list(std::string_view csv);
// Throws std::runtime_error when the file cannot be read.
StartList read_start_list(const std::string& path);

}  // namespace halvik::range

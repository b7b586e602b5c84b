#pragma once
// What a station sends to the range master, read back: status and call-in replies, shot
// uploads, the all-shots reply and notes. The message format is the station's own
// (range_link/message_format.h); this is the master's reading of it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvik::range {

// A shot as the station sends it: the decimal score text and the position in mm, which the
// station rounds to one decimal.
struct WireShot {
    std::string score_text;
    double score = 0;
    double x = 0;
    double y = 0;
    bool operator==(const WireShot&) const = default;
};

struct StationMessage {
    enum class Kind { STATUS, CALL_IN, SHOT, ALL_SHOTS, NOTE };
    Kind kind = Kind::NOTE;
    int lane = 0;
    std::string status;           // STATUS: the station's state, e.g. "ip_match"
    int shot_number = 0;          // SHOT: counted shots and misses from 1
    WireShot shot;                // SHOT
    std::vector<WireShot> shots;  // ALL_SHOTS: every match shot in firing order
    std::string note;             // NOTE: the text where other messages have their type
};

struct ParsedStationMessage {
    std::optional<StationMessage> message;
    std::string reason;  // why it was dropped
};

// The whole text as received, closed by "message end". Anything else is dropped with a
// reason: no closing, no lane, a lane below 1, a shot or all-shots body that does not read.
ParsedStationMessage parse_station_message(std::string_view text);

}  // namespace halvik::range

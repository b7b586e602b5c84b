#pragma once
// Turns one message from the range master into a description of what the station must do. The
// parser touches nothing; the applier (message_applier.h) carries the effects out.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/models.h"

namespace halvik {

enum class ReplyKind { STATUS, CALL_IN, ALL_SHOTS };

// The wait before a reply connects, scaled by this station's lane so the stations of a range
// answer a lane-0 message one after another.
double reply_delay(ReplyKind kind, int lane);

// The shooter data of an "init" message.
struct InitData {
    std::string shooter_name;
    std::string club_name;
    std::string discipline;
    std::string series;
    std::string decimals;  // "ON" or "OFF"; other words change no flag
    int match_shots = 0;
    bool operator==(const InitData&) const = default;
};

struct LightRequest {
    int percent = 0;  // 0..100
    bool operator==(const LightRequest&) const = default;
};

struct Reply {
    ReplyKind kind = ReplyKind::STATUS;
    double delay_s = 0;
    bool operator==(const Reply&) const = default;
};

// One effect, in the order the station carries them out. An InitData stores the shooter data
// and then sets START_IP_MATCH.
using MessageAction = std::variant<ListenerCommand, InitData, LightRequest, Reply>;

struct ParsedMessage {
    enum class Outcome {
        HANDLED,     // passed the lane check: actions, then the final status reply
        WRONG_LANE,  // for another station: nothing at all
        DROPPED,     // malformed: no effect and no final reply
    };
    Outcome outcome = Outcome::DROPPED;
    std::string reason;  // for the console when dropped
    std::string type;
    std::vector<MessageAction> actions;
    // Every handled message ends with a status reply this long after its actions.
    double final_status_wait_s = 1.0;
    Reply final_status;
};

ParsedMessage parse_message(std::string_view text, int station_lane);

// Six lines, each ended by a line feed: name, club, discipline, series, ON/OFF, shots.
// None when a line is missing or the shots line is not an integer. Control characters in the
// text fields are replaced (without_control_characters).
std::optional<InitData> parse_init_message(std::string_view body);
// One line: the brightness in per cent, an integer 0..100; none otherwise.
std::optional<LightRequest> parse_light_message(std::string_view body);

// A decimal integer with optional surrounding blanks and sign.
std::optional<long long> parse_decimal_integer(std::string_view text);

}  // namespace halvik

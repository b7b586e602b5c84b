/*
 * Turns a message's text into a ParsedMessage, taking it apart line by line as views into the
 * caller's buffer. parse_message reads the lane line first, then the type line, and gives what
 * follows to a body parser when the type is "init" or "light". Malformed input ends in dropped()
 * and a lane meant for another station in WRONG_LANE; neither result carries an action. Replies
 * are only described here, each with the delay that reply_delay works out.
 */
#include "range_link/message_parser.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "range_link/utf8_text.h"

namespace halvik {
namespace {

struct CommandType {
    std::string_view type;
    ListenerCommand command;
};

constexpr CommandType kCommandTypes[] = {
    {"start sighters", ListenerCommand::START_SIGHTERS},
    {"stop sighters", ListenerCommand::STOP_SIGHTERS},
    {"start match", ListenerCommand::START_MATCH},
    {"stop match", ListenerCommand::STOP_MATCH},
    {"reset", ListenerCommand::RESET},
    {"default", ListenerCommand::DEFAULT},
    {"debug", ListenerCommand::DEBUG},
    {"blink", ListenerCommand::BLINK},
    {"ack", ListenerCommand::ACK},
    {"halt", ListenerCommand::HALT},
    {"continue", ListenerCommand::CONTINUE},
    {"continue_clock_reset", ListenerCommand::CONTINUE_CLOCK_RESET},
};

// Splits off the text up to the first line feed; none when there is no line feed.
std::optional<std::pair<std::string_view, std::string_view>> take_line(std::string_view text) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    // When the line feed is the last character, end + 1 equals the size, which substr allows, so
    // the remainder is simply empty.
    return std::pair{text.substr(0, end), text.substr(end + 1)};
}

// Starts from a fresh result, so a type that parse_message has already read does not travel with
// the refusal.
ParsedMessage dropped(std::string reason) {
    ParsedMessage parsed;
    parsed.outcome = ParsedMessage::Outcome::DROPPED;
    parsed.reason = std::move(reason);
    return parsed;
}

}  // namespace

double reply_delay(ReplyKind kind, int lane) {
    const double per_lane = kind == ReplyKind::STATUS    ? 0.1
                            : kind == ReplyKind::CALL_IN ? 0.05
                                                         : 0.2;
    // Lane 3 waits 0.3 s before a status, 0.15 s before a call-in and 0.6 s before all shots. A
    // negative lane counts as 0, so the delay cannot be negative.
    return per_lane * std::max(lane, 0);
}

std::optional<long long> parse_decimal_integer(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    // Blanks must go first because from_chars skips none; the carriage return of a line ended by
    // "\r\n" goes with them.
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    // from_chars takes a minus sign but no plus, so the plus is removed by hand.
    if (text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || text.front() == '-') {
            return std::nullopt;  // "+-0" is no number, and must not read as lane 0
        }
    }
    long long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: ec reports missing digits and overflow, while "12a" parses as 12 and
    // only the end pointer shows the leftover "a".
    if (ec != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<InitData> parse_init_message(std::string_view body) {
    std::string_view fields[6];
    for (auto& field : fields) {
        const auto line = take_line(body);
        if (!line) {
            return std::nullopt;
        }
        field = line->first;
        body = line->second;
    }
    const auto shots = parse_decimal_integer(fields[5]);
    if (!shots || *shots < std::numeric_limits<int>::min() ||
        *shots > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    // The order is that of InitData's members, with the discipline before the series. Text after
    // the sixth line, such as "message end", stays unread.
    return InitData{without_control_characters(fields[0]), without_control_characters(fields[1]),
                    without_control_characters(fields[2]), without_control_characters(fields[3]),
                    without_control_characters(fields[4]), static_cast<int>(*shots)};
}

std::optional<LightRequest> parse_light_message(std::string_view body) {
    const auto line = take_line(body);
    // Without a line feed the whole body is the number, so "50" and "50\nmessage end" both give
    // 50.
    const auto percent = parse_decimal_integer(line ? line->first : body);
    if (!percent || *percent < 0 || *percent > 100) {
        return std::nullopt;
    }
    return LightRequest{static_cast<int>(*percent)};
}

ParsedMessage parse_message(std::string_view text, int station_lane) {
    ParsedMessage parsed;
    const auto lane_line = take_line(text);
    if (!lane_line) {
        parsed.outcome = ParsedMessage::Outcome::WRONG_LANE;  // no lane line: not for us
        return parsed;
    }
    const auto lane = parse_decimal_integer(lane_line->first);
    if (!lane) {
        return dropped("lane line is not a number");
    }
    if (*lane != station_lane && *lane != 0) {
        parsed.outcome = ParsedMessage::Outcome::WRONG_LANE;
        return parsed;
    }

    std::string_view rest = lane_line->second;
    // Without a line feed the whole rest is the type: "3\nmessage end" on lane 3 gives the type
    // "message end", which matches no branch and brings just the final status.
    std::string_view type = rest;
    std::string_view body;
    if (const auto type_line = take_line(rest)) {
        type = type_line->first;
        body = type_line->second;
    }
    parsed.type = std::string(type);

    const auto command = std::find_if(std::begin(kCommandTypes), std::end(kCommandTypes),
                                      [&](const CommandType& c) { return c.type == type; });
    if (command != std::end(kCommandTypes)) {
        parsed.actions.emplace_back(command->command);
    } else if (type == "init") {
        auto init = parse_init_message(body);
        if (!init) {
            return dropped("init message without six lines and an integer shot count");
        }
        parsed.actions.emplace_back(std::move(*init));
    } else if (type == "light") {
        const auto light = parse_light_message(body);
        if (!light) {
            return dropped("light value is not an integer from 0 to 100");
        }
        parsed.actions.emplace_back(*light);
    } else if (type == "status?") {
        // The delay uses the station's own lane, not the one in the message: a message to lane 0
        // would otherwise give all stations a delay of zero.
        parsed.actions.emplace_back(
            Reply{ReplyKind::STATUS, reply_delay(ReplyKind::STATUS, station_lane)});
    } else if (type == "send all shots") {
        parsed.actions.emplace_back(
            Reply{ReplyKind::ALL_SHOTS, reply_delay(ReplyKind::ALL_SHOTS, station_lane)});
    } else if (type == "ping") {
        // The reply comes before ACK, so the command is stored once the call-in has been tried,
        // even if that failed.
        parsed.actions.emplace_back(
            Reply{ReplyKind::CALL_IN, reply_delay(ReplyKind::CALL_IN, station_lane)});
        parsed.actions.emplace_back(ListenerCommand::ACK);
    }
    // Any other type line has no effect of its own but still gets the final status reply.
    parsed.outcome = ParsedMessage::Outcome::HANDLED;
    parsed.final_status = Reply{ReplyKind::STATUS, reply_delay(ReplyKind::STATUS, station_lane)};
    return parsed;
}

}  // namespace halvik

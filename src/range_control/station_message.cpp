/*
 * Reads one complete text from a station into a StationMessage, or into the reason it was dropped.
 * The closing is removed, the rest is cut into lines, and the lane and type lines decide how the
 * body is read. Malformed input comes back through dropped instead of as an exception.
 */
#include "range_control/station_message.h"

#include <charconv>
#include <cmath>

#include "range_link/message_format.h"
#include "range_link/message_parser.h"
#include "range_link/utf8_text.h"

namespace halvik::range {
namespace {

// The whole text must be a number: "10.4x", an empty string or a leading space fails. from_chars
// ignores the locale but accepts "inf" and "nan", hence the isfinite test.
std::optional<double> decimal_number(std::string_view text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// One unreadable number rejects the whole shot. The score's text is kept beside its value.
std::optional<WireShot> wire_shot(std::string_view score, std::string_view x, std::string_view y) {
    const auto s = decimal_number(score);
    const auto px = decimal_number(x);
    const auto py = decimal_number(y);
    if (!s || !px || !py) return std::nullopt;
    return WireShot{std::string(score), *s, *px, *py};
}

ParsedStationMessage dropped(std::string reason) {
    return {std::nullopt, std::move(reason)};
}

}  // namespace

ParsedStationMessage parse_station_message(std::string_view text) {
    if (!text.ends_with(kMessageEnd)) return dropped("no closing \"message end\"");
    text.remove_suffix(kMessageEnd.size());
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) return dropped("a line without its line feed");
        lines.push_back(utf8_or_replacement(text.substr(0, end)));
        text.remove_prefix(end + 1);
    }
    if (lines.size() < 2) return dropped("no lane and type lines");
    const auto lane = parse_decimal_integer(lines[0]);
    if (!lane || *lane < 1 || *lane > 100000) return dropped("no lane number");

    StationMessage message;
    message.lane = static_cast<int>(*lane);
    const std::string& type = lines[1];
    // Cannot wrap below zero, as fewer than two lines were dropped above.
    const std::size_t body = lines.size() - 2;
    if (type == "status") {
        if (body != 1) return dropped("a status reply without its one line");
        message.kind = StationMessage::Kind::STATUS;
        message.status = without_control_characters(lines[2]);
    } else if (type == "call in") {
        // The body is not looked at, so extra lines do no harm.
        message.kind = StationMessage::Kind::CALL_IN;
    } else if (type == "shot") {
        // The body is score, shot number, x and y, on lines[2] to lines[5].
        if (body != 4) return dropped("a shot upload without its four lines");
        const auto number = parse_decimal_integer(lines[3]);
        const auto shot = wire_shot(lines[2], lines[4], lines[5]);
        if (!number || *number < 1 || *number > 100000 || !shot) {
            return dropped("a shot upload that does not read");
        }
        message.kind = StationMessage::Kind::SHOT;
        message.shot_number = static_cast<int>(*number);
        message.shot = *shot;
    } else if (type == "all shots") {
        // An empty body passes and gives no shots. With six body lines, i takes the values 2 and
        // 5.
        if (body % 3 != 0) return dropped("an all-shots reply not in threes");
        message.kind = StationMessage::Kind::ALL_SHOTS;
        for (std::size_t i = 2; i + 2 < lines.size(); i += 3) {
            const auto shot = wire_shot(lines[i], lines[i + 1], lines[i + 2]);
            if (!shot) return dropped("an all-shots reply that does not read");
            message.shots.push_back(*shot);
        }
    } else if (body == 0) {
        // Reached only when the line is none of the type words above, so a note reading just
        // "shot" is treated as an upload and dropped for its missing body.
        message.kind = StationMessage::Kind::NOTE;
        message.note = without_control_characters(type);
    } else {
        return dropped("an unknown message type");
    }
    return {std::move(message), {}};
}

}  // namespace halvik::range

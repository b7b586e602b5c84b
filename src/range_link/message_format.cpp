/*
 * Builds the outgoing text messages. Each goes through build_message, which puts the lane and the
 * type on the first two lines, then the body lines, then the end marker.
 */
#include "range_link/message_format.h"

#include "core/decimal_text.h"

namespace halvik {

std::string build_message(int lane, std::string_view type, const std::vector<std::string>& body) {
    std::string text = std::to_string(lane);
    text += '\n';
    text += type;
    text += '\n';
    // Newlines inside a line are not escaped, so one would shift every line after it.
    for (const auto& line : body) {
        text += line;
        text += '\n';
    }
    // No newline follows the marker, as the listener here accepts it only at the very end of the
    // text.
    text += kMessageEnd;
    return text;
}

std::string status_message(int lane, AppStatus status) {
    return build_message(lane, "status", {std::string(to_string(status))});
}

std::string call_in_message(int lane) {
    return build_message(lane, "call in", {});
}

std::string all_shots_message(int lane, const ShotSnapshot& shots) {
    std::vector<std::string> body;
    body.reserve(shots.shots.size() * 3);
    // A shot without a position repeats the last known one, or 0, 0 before the first, so each shot
    // still fills three lines.
    std::array<double, 2> position{0.0, 0.0};
    for (const auto& shot : shots.shots) {
        if (shot.position) {
            position = *shot.position;
        }
        body.push_back(shortest_decimal_text(shot.score));
        body.push_back(one_decimal_text(position[0]));
        body.push_back(one_decimal_text(position[1]));
    }
    return build_message(lane, "all shots", body);
}

std::string shot_message(int lane, const std::string& score_text, int index,
                         const std::array<double, 2>& xy) {
    return build_message(
        lane, "shot",
        {score_text, std::to_string(index), one_decimal_text(xy[0]), one_decimal_text(xy[1])});
}

// The note takes the place of the type line, and the body stays empty.
std::string note_message(int lane, const std::string& note) {
    return build_message(lane, note, {});
}

}  // namespace halvik

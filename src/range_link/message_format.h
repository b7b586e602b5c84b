#pragma once
// The range-control message: lines each ended by a line feed (lane, type, body) and then
// "message end" without a line feed, UTF-8. Builders for every message the station sends.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/models.h"
#include "core/shot_snapshot.h"

namespace halvik {

inline constexpr std::string_view kMessageEnd = "message end";

std::string build_message(int lane, std::string_view type, const std::vector<std::string>& body);

std::string status_message(int lane, AppStatus status);
std::string call_in_message(int lane);
// Every recorded match shot in firing order: score, x, y. A miss has no position of its own and
// repeats the position before it; a miss before any shot gives 0.0, 0.0.
std::string all_shots_message(int lane, const ShotSnapshot& shots);
std::string shot_message(int lane, const std::string& score_text, int index,
                         const std::array<double, 2>& xy);
// The note stands where other messages have their type line.
std::string note_message(int lane, const std::string& note);

}  // namespace halvik

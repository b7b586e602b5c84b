/*
 * Sorts a request path by splitting it at the slashes and checking the segments from left to
 * right, without asking whether an event or lane exists. Each index is read only once the number
 * of segments is known to reach it. A path that stops matching halfway may leave some fields
 * filled, but its kind stays NOT_FOUND.
 */
#include "range_web/web_route.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace halvik::range::web {
namespace {

// Gives at least one part, even for an empty path, so route_of may read s[0] unchecked. The views
// point into the caller's path and must not outlive it.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) return parts;
        path.remove_prefix(slash + 1);
    }
}

// A whole number from 1 to a million: ids, relays and lanes are never more.
std::optional<long long> number(std::string_view text) {
    long long value = 0;
    // The whole text has to be used up: "12a" stops at the letter and is refused, "007" is 7, and
    // a number too large for the type comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > 1000000) {
        return std::nullopt;
    }
    return value;
}

// A discipline's identifier: letters, digits and underscores only, so it is never markup or
// a path.
bool identifier(std::string_view text) {
    return !text.empty() && text.size() <= 40 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

std::optional<WebRoute::Format> results_format(std::string_view name) {
    if (name == "results.json") return WebRoute::Format::JSON;
    if (name == "results.csv") return WebRoute::Format::CSV;
    if (name == "results.pdf") return WebRoute::Format::PDF;
    return std::nullopt;
}

WebRoute face_route(const std::vector<std::string_view>& s) {
    WebRoute r;
    if (s.size() < 2 || s.size() > 3 || !identifier(s[1])) return r;
    if (s.size() == 3 && s[2] != "picture.png") return r;
    r.discipline = std::string(s[1]);
    r.kind = s.size() == 2 ? WebRoute::Kind::FACE : WebRoute::Kind::FACE_PICTURE;
    return r;
}

}  // namespace

WebRoute route_of(std::string_view path) {
    using Kind = WebRoute::Kind;
    constexpr std::string_view api = "/api/";
    if (path.substr(0, api.size()) != api) {
        return WebRoute{path.empty() || path[0] != '/' ? Kind::NOT_FOUND : Kind::FILE};
    }
    const auto s = segments(path.substr(api.size()));
    if (s.size() == 1 && s[0] == "stream") return WebRoute{Kind::STREAM};
    if (s[0] == "faces") return face_route(s);
    if (s[0] != "events") return WebRoute{};
    if (s.size() == 1) return WebRoute{Kind::EVENTS};
    WebRoute r;
    const auto event = number(s[1]);
    if (!event || s.size() < 3) return r;
    r.event = *event;
    if (const auto format = results_format(s[2]); format && s.size() == 3) {
        r.format = *format;
        // The comma sets the kind before r is returned; relay is still 0, which stands for the
        // whole event.
        return r.kind = Kind::RESULTS, r;
    }
    if (s[2] != "relays") return r;
    if (s.size() == 3) return r.kind = Kind::RELAYS, r;
    const auto relay = number(s[3]);
    if (!relay || s.size() < 5) return r;
    // The cast loses nothing, since number() stops at a million.
    r.relay = static_cast<int>(*relay);
    if (const auto format = results_format(s[4]); format && s.size() == 5) {
        r.format = *format;
        return r.kind = Kind::RESULTS, r;
    }
    if (s[4] != "lanes") return r;
    if (s.size() == 5) return r.kind = Kind::LANES, r;
    const auto lane = number(s[5]);
    // "/api/events/3/relays/1/lanes/4/shots" leaves exactly seven segments after the prefix.
    if (!lane || s.size() != 7 || s[6] != "shots") return r;
    r.lane = static_cast<int>(*lane);
    r.kind = Kind::SHOTS;
    return r;
}

}  // namespace halvik::range::web

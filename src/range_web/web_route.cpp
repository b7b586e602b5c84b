#include "range_web/web_route.h"

#include <charconv>
#include <optional>
#include <vector>

namespace halvik::range::web {
namespace {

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
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > 1000000) {
        return std::nullopt;
    }
    return value;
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
    if (s.empty() || s[0] != "events") return WebRoute{};
    if (s.size() == 1) return WebRoute{Kind::EVENTS};
    WebRoute r;
    const auto event = number(s[1]);
    if (!event || s.size() < 3 || s[2] != "relays") return r;
    r.event = *event;
    if (s.size() == 3) return r.kind = Kind::RELAYS, r;
    const auto relay = number(s[3]);
    if (!relay || s.size() < 5 || s[4] != "lanes") return r;
    r.relay = static_cast<int>(*relay);
    if (s.size() == 5) return r.kind = Kind::LANES, r;
    const auto lane = number(s[5]);
    if (!lane || s.size() != 7 || s[6] != "shots") return r;
    r.lane = static_cast<int>(*lane);
    r.kind = Kind::SHOTS;
    return r;
}

}  // namespace halvik::range::web

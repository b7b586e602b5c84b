#pragma once
// Which answer a request path asks for. The API's paths are fixed words and whole numbers;
// everything else is the name of an embedded file or nothing.

#include <string_view>

namespace halvik::range::web {

struct WebRoute {
    enum class Kind { FILE, STREAM, EVENTS, RELAYS, LANES, SHOTS, NOT_FOUND };
    Kind kind = Kind::NOT_FOUND;
    long long event = 0;
    int relay = 0;
    int lane = 0;
};

// /api/stream, /api/events, /api/events/E/relays, /api/events/E/relays/R/lanes and
// /api/events/E/relays/R/lanes/L/shots; any other path outside /api/ is a file.
WebRoute route_of(std::string_view path);

}  // namespace halvik::range::web

#pragma once
// Which answer a request path asks for. The API's paths are fixed words and whole numbers;
// everything else is the name of an embedded file or nothing.

#include <string>
#include <string_view>

namespace halvik::range::web {

struct WebRoute {
    enum class Kind {
        FILE,
        STREAM,
        EVENTS,
        RELAYS,
        LANES,
        SHOTS,
        FACE,
        FACE_PICTURE,
        RESULTS,
        NOT_FOUND
    };
    enum class Format { JSON, CSV, PDF };
    Kind kind = Kind::NOT_FOUND;
    long long event = 0;
    int relay = 0;  // results: 0 for the whole event
    int lane = 0;
    std::string discipline = {};
    Format format = Format::JSON;
};

// /api/stream, /api/events, /api/events/E/relays, /api/events/E/relays/R/lanes and
// /api/events/E/relays/R/lanes/L/shots, the result lists /api/events/E/results.FORMAT and
// /api/events/E/relays/R/results.FORMAT (FORMAT json, csv or pdf), and a discipline's face
// /api/faces/D (json) and /api/faces/D/picture.png; any other path outside /api/ is a file.
WebRoute route_of(std::string_view path);

}  // namespace halvik::range::web

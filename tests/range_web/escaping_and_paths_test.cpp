// What a hostile text or path can do: a shooter's name reads back as the same characters and
// never as markup; a request reaches an embedded file by its exact name or nothing.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "range_web/embedded_files.h"
#include "range_web/json_text.h"
#include "range_web/web_route.h"

namespace halvik::range::web {
namespace {

// Each text makes a round trip: json_string and json_bytes write it, Qt's own parser reads it
// back. Escaping may change the bytes on the wire but not the characters that a reader gets.
TEST(JsonText, HostileTextsCarryNoMarkupAndReadBackUnchanged) {
    // The space after \x01 matters: a hex escape takes in every hex digit that follows, so a 'c'
    // directly behind it would become part of the number.
    const std::vector<std::string> texts = {"<script>alert(1)</script>",
                                            "a & b",
                                            "\"quoted\" \\ back",
                                            "line\nbreak",
                                            "</script>",
                                            "Åsa Ødegård",
                                            "\x01 control"};
    for (const auto& text : texts) {
        const QByteArray json = json_bytes(QJsonObject{{"shooter", json_string(text)}});
        EXPECT_FALSE(json.contains('<') || json.contains('>') || json.contains('&')) << json.data();
        EXPECT_FALSE(json.contains('\n')) << "a line break would end a stream event";
        const auto back = QJsonDocument::fromJson(json).object()["shooter"].toString();
        EXPECT_EQ(back.toStdString(), text);
    }
}

TEST(EmbeddedFiles, ServesTheBuiltInPagesByExactNameOnly) {
    const EmbeddedFiles files;
    // ASSERT rather than EXPECT, because the next lines dereference the result and must not run on
    // an empty one.
    ASSERT_TRUE(files.find("/"));
    EXPECT_TRUE(files.find("/")->body.contains("board-rows"));
    EXPECT_EQ(files.find("/")->content_type, "text/html; charset=utf-8");
    ASSERT_TRUE(files.find("/board.js"));
    EXPECT_EQ(files.find("/board.js")->content_type, "text/javascript; charset=utf-8");
    // Near misses of real names: a missing or doubled slash, dot segments plain and
    // percent-encoded, a trailing slash, other letter case, a backslash, and the ":/" form of a Qt
    // resource path. A lookup that decoded, normalised or passed on the path could match some of
    // them.
    for (const char* path :
         {"", "index.html", "/../CMakeLists.txt", "/%2e%2e/CMakeLists.txt", "//index.html",
          "/./index.html", "/index.html/", "/web/index.html", ":/web/index.html", "/index.html%00",
          "/INDEX.HTML", "/..\\index.html", "/etc/passwd"}) {
        EXPECT_FALSE(files.find(path)) << path;
    }
}

// A table of paths with the route expected for each. Numbers have to be whole and in range, and a
// path with a word too many or an unknown ending gives NOT_FOUND, not the nearest route.
TEST(WebRoute, ApiPathsNeedExactWordsAndWholeNumbers) {
    using Kind = WebRoute::Kind;
    // Rows fill the members in order and leave the rest at these defaults, so a new member belongs
    // at the end or the existing rows shift. The defaults are also expectations: a route without a
    // relay has to report relay 0.
    struct Case {
        const char* path;
        Kind kind;
        long long event = 0;
        int relay = 0;
        int lane = 0;
        // Routes that carry no results format are expected to report JSON as well.
        WebRoute::Format format = WebRoute::Format::JSON;
        const char* discipline = "";
    };
    using Format = WebRoute::Format;
    // For example, "/api/events/3/relays/2/lanes/17/shots" has to give event 3, relay 2 and lane
    // 17. Event 0, -1 and 1e3 are refused, and so is the twenty-digit number, which exceeds the
    // 19-digit maximum of a 64-bit long long. A discipline may hold digits and underscores, as in
    // 50m_rifle, but a dot or a percent sign makes the path NOT_FOUND.
    const std::vector<Case> cases = {
        {"/", Kind::FILE},
        {"/board.js", Kind::FILE},
        {"relative", Kind::NOT_FOUND},
        {"/api/stream", Kind::STREAM},
        {"/api/events", Kind::EVENTS},
        {"/api/events/3/relays", Kind::RELAYS, 3},
        {"/api/events/3/relays/2/lanes", Kind::LANES, 3, 2},
        {"/api/events/3/relays/2/lanes/17/shots", Kind::SHOTS, 3, 2, 17},
        {"/api/", Kind::NOT_FOUND},
        {"/api/events/", Kind::NOT_FOUND},
        {"/api/events/0/relays", Kind::NOT_FOUND},
        {"/api/events/-1/relays", Kind::NOT_FOUND},
        {"/api/events/1e3/relays", Kind::NOT_FOUND},
        {"/api/events/99999999999999999999/relays", Kind::NOT_FOUND},
        {"/api/events/3/relays/2/lanes/17/shots/1", Kind::NOT_FOUND},
        {"/api/events/3/relays/x/lanes", Kind::NOT_FOUND},
        {"/api/lanes", Kind::NOT_FOUND},
        {"/api/events/3/results.json", Kind::RESULTS, 3},
        {"/api/events/3/results.csv", Kind::RESULTS, 3, 0, 0, Format::CSV},
        {"/api/events/3/relays/2/results.pdf", Kind::RESULTS, 3, 2, 0, Format::PDF},
        {"/api/events/3/results.exe", Kind::NOT_FOUND},
        {"/api/events/3/results.csv/x", Kind::NOT_FOUND},
        {"/api/events/3/relays/2/lanes/results.csv", Kind::NOT_FOUND},
        {"/api/faces/airrifle", Kind::FACE, 0, 0, 0, Format::JSON, "airrifle"},
        {"/api/faces/50m_rifle/picture.png", Kind::FACE_PICTURE, 0, 0, 0, Format::JSON,
         "50m_rifle"},
        {"/api/faces/", Kind::NOT_FOUND},
        {"/api/faces/air.rifle", Kind::NOT_FOUND},
        {"/api/faces/%3Cb%3E", Kind::NOT_FOUND},
        {"/api/faces/..", Kind::NOT_FOUND},
        {"/api/faces/airrifle/../picture.png", Kind::NOT_FOUND},
        {"/api/faces/airrifle/picture.jpg", Kind::NOT_FOUND},
    };
    for (const Case& c : cases) {
        const WebRoute r = route_of(c.path);
        EXPECT_EQ(r.kind, c.kind) << c.path;
        // The parts are compared only when the kind is right, so one wrong kind gives one failure
        // and not six. For NOT_FOUND the other fields are left unchecked, so route_of may return
        // them partly filled.
        if (r.kind == c.kind && c.kind != Kind::NOT_FOUND) {
            EXPECT_EQ(r.event, c.event) << c.path;
            EXPECT_EQ(r.relay, c.relay) << c.path;
            EXPECT_EQ(r.lane, c.lane) << c.path;
            EXPECT_EQ(r.format, c.format) << c.path;
            EXPECT_EQ(r.discipline, c.discipline) << c.path;
        }
    }
}

}  // namespace
}  // namespace halvik::range::web

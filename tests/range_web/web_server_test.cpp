// The web server on loopback with a results store in memory: the board's JSON, the event
// stream and its catch-up, and the caps that keep a misbehaving client from the rest.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <memory>

#include "range_control/sqlite_store.h"
#include "range_web/web_server.h"

namespace halvik::range::web {
namespace {

// Server and client sockets share the test's thread, so nothing moves between them unless events
// are processed here. The condition is tried before the clock is read: one that already holds
// returns true without a turn of the event loop, and one that stays false gives up once more than
// limit_ms has passed.
template <class Condition>
bool run_until(Condition condition, int limit_ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limit_ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The two parts of a reply, split at the first blank line, which is in neither of them.
struct Answer {
    QByteArray head;
    QByteArray body;
};

// Each test gets its own in-memory database, feed and server. Helpers that change data go through
// the publishing store, so they also add to the feed and use up ids; requests then go over real
// sockets.
class WebServerTest : public ::testing::Test {
  protected:
    void SetUp() override { start({}); }
    // A test with its own limits calls this a second time: the first server is destroyed before
    // the next is made, while store and feed stay as they are. Port 0 lets the system choose a
    // free port, so clients must ask server->port().
    void start(const WebLimits& limits) {
        server.reset();
        server = std::make_unique<WebServer>(store, feed, limits);
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        event = store.open_event("Club final");
    }
    std::unique_ptr<QTcpSocket> connect_client() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server->port());
        // This is the client's view only. The system can complete a connection before the server
        // has taken it up, so tests that depend on the server's count wait for that count
        // separately.
        EXPECT_TRUE(run_until([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        return socket;
    }
    // Sends the text as it stands and gathers the reply until the server closes or the announced
    // length has arrived. The result of the wait is not checked: after a time-out the caller gets
    // what came so far, and its own expectations fail with that text.
    Answer request(const QByteArray& text) {
        auto socket = connect_client();
        socket->write(text);
        QByteArray all;
        run_until([&] {
            // Reading comes before the state check, so bytes that arrived together with the close
            // are still collected.
            all += socket->readAll();
            return socket->state() == QAbstractSocket::UnconnectedState ||
                   (all.contains("\r\n\r\n") && complete(all));
        });
        const auto split = all.indexOf("\r\n\r\n");
        // Without a blank line the whole text counts as head and the body is empty; otherwise 4
        // skips the "\r\n\r\n".
        return split < 0 ? Answer{all, {}} : Answer{all.left(split), all.mid(split + 4)};
    }
    // The path is put into the request line unchanged, so dots and percent signs reach the server
    // as written.
    Answer get(const QByteArray& path) {
        return request("GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    // True once the body is as long as the head promises: with the blank line at 60 and a length
    // of 10, that takes 74 bytes. A reply without a length, or with those words only in its body,
    // is never complete here and ends by the close instead.
    static bool complete(const QByteArray& all) {
        const auto split = all.indexOf("\r\n\r\n");
        const auto at = all.toLower().indexOf("content-length:");
        if (at < 0 || at > split) return false;
        const auto end = all.indexOf("\r\n", at);
        // 15 is the length of "content-length:". The search ran on a lower-case copy, whose
        // positions are the same as in the original.
        const int length = all.mid(at + 15, end - at - 15).trimmed().toInt();
        return all.size() - split - 4 >= length;
    }
    // Adds a match in relay 1 of the current event. This is published too, so in a fresh feed it
    // takes id 1 and the first shot after it gets id 2.
    long long lane_match(int lane, const std::string& shooter, const std::string& club) {
        StartEntry e{1, lane, shooter, club, "air-rifle", "Match", true, 60};
        return store.add_match(event, e, "2027-01-04T09:00:00");
    }
    // Stores one shot whose text has one decimal, so 10 becomes "10.0", and whose counted value
    // equals its score. The assertion ends only this helper; the calling test goes on after a
    // failure.
    void shot(long long match, int number, double score, bool inner = false) {
        StoredShot s;
        s.match_id = match;
        s.number = number;
        s.score_text = QByteArray::number(score, 'f', 1).toStdString();
        s.score = s.counted = score;
        s.inner = inner;
        s.source = "upload";
        ASSERT_TRUE(store.add_shot(s));
    }

    // The order of these members matters: the store is built on sqlite and feed, and the server on
    // store and feed. Destruction runs backwards, so the server goes before what it uses.
    SqliteStore sqlite{":memory:"};
    LiveFeed feed;
    PublishingStore store{sqlite, feed};
    std::unique_ptr<WebServer> server;
    long long event = 0;
};

TEST_F(WebServerTest, TheBoardRanksTheRelayAndKeepsAHostileNameAsText) {
    const long long a = lane_match(3, "<script>alert(1)</script>", "Tir & Co");
    const long long b = lane_match(5, "Ann", "Oslo");
    shot(a, 1, 9.5);
    shot(b, 1, 10.4, true);
    shot(b, 2, 10.1);

    const Answer events = get("/api/events");
    EXPECT_TRUE(events.head.startsWith("HTTP/1.1 200")) << events.head.data();
    EXPECT_EQ(QJsonDocument::fromJson(events.body).array()[0].toObject()["name"].toString(),
              "Club final");

    const Answer board = get("/api/events/" + QByteArray::number(event) + "/relays/1/lanes");
    EXPECT_TRUE(board.head.contains("application/json")) << board.head.data();
    // The raw bytes must not hold the tag, yet the parsed name further down must equal it: the
    // name is escaped on the way and not altered.
    EXPECT_FALSE(board.body.contains("<script>")) << board.body.data();
    const QJsonArray rows = QJsonDocument::fromJson(board.body).array();
    ASSERT_EQ(rows.size(), 2) << board.body.data();
    // Lane 5 leads with 10.4 + 10.1 = 20.5 against 9.5, although lane 3 was stored first.
    EXPECT_EQ(rows[0].toObject()["lane"].toInt(), 5);
    EXPECT_EQ(rows[0].toObject()["rank"].toInt(), 1);
    EXPECT_DOUBLE_EQ(rows[0].toObject()["total"].toDouble(), 20.5);
    EXPECT_EQ(rows[0].toObject()["inner_tens"].toInt(), 1);
    EXPECT_EQ(rows[1].toObject()["shooter"].toString(), "<script>alert(1)</script>");
    EXPECT_EQ(rows[1].toObject()["club"].toString(), "Tir & Co");

    // No match exists for relay 2, so its lane and shooter can come only from this start list.
    store.save_start_list(event,
                          StartList({{1, 5, "Ann", "Oslo", "air-rifle", "M", true, 60},
                                     {2, 3, "<b>Bo</b>", "Bergen", "air-rifle", "M", true, 60}}));
    const QJsonArray relays =
        QJsonDocument::fromJson(get("/api/events/" + QByteArray::number(event) + "/relays").body)
            .array();
    ASSERT_EQ(relays.size(), 2);
    EXPECT_EQ(relays[1].toObject()["relay"].toInt(), 2);
    EXPECT_EQ(relays[1].toObject()["lanes"].toArray()[0].toObject()["shooter"].toString(),
              "<b>Bo</b>");

    const Answer shots =
        get("/api/events/" + QByteArray::number(event) + "/relays/1/lanes/5/shots");
    const QJsonArray list = QJsonDocument::fromJson(shots.body).array();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].toObject()["score"].toString(), "10.1");
}

TEST_F(WebServerTest, PastEventsComeFromTheDatabaseWithTheirResultListsAsDownloads) {
    // An event stored before this run, reached past the publishing store.
    const long long past = sqlite.open_event("<b>Spring</b> cup");
    const long long a = sqlite.add_match(
        past, {2, 4, "<script>alert(1)</script>", "Tir & Co", "airrifle", "M", true, 60}, "t");
    // The shot goes through the publishing store although its match was added directly to sqlite.
    shot(a, 1, 10.3);
    const QJsonArray events = QJsonDocument::fromJson(get("/api/events").body).array();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1].toObject()["name"].toString(), "<b>Spring</b> cup");

    const QByteArray base = "/api/events/" + QByteArray::number(past);
    const Answer list = get(base + "/results.json");
    EXPECT_FALSE(list.body.contains("<script>")) << list.body.data();
    const QJsonObject json = QJsonDocument::fromJson(list.body).object();
    const QJsonObject line =
        json["groups"].toArray()[0].toObject()["lines"].toArray()[0].toObject();
    EXPECT_EQ(line["shooter"].toString(), "<script>alert(1)</script>");
    EXPECT_DOUBLE_EQ(line["total"].toDouble(), 10.3);

    // The download is named by the event's number. The event's own name, with its "<b>" and slash,
    // does not enter the header.
    const QByteArray file_name = "results-event-" + QByteArray::number(past);
    const Answer csv = get(base + "/results.csv");
    EXPECT_TRUE(csv.head.contains("Content-Type: text/csv")) << csv.head.data();
    EXPECT_TRUE(csv.head.contains("attachment; filename=\"" + file_name + ".csv\""))
        << csv.head.data();
    EXPECT_TRUE(csv.body.startsWith("place,relay,lane")) << csv.body.data();
    EXPECT_TRUE(csv.body.contains("<script>alert(1)</script>"));  // a CSV is data, not markup
    const Answer pdf = get(base + "/relays/2/results.pdf");
    EXPECT_TRUE(pdf.head.contains("attachment; filename=\"" + file_name + "-relay-2.pdf\""))
        << pdf.head.data();
    EXPECT_TRUE(pdf.body.startsWith("%PDF-")) << pdf.body.left(20).data();

    EXPECT_TRUE(get("/api/events/999/results.csv").head.startsWith("HTTP/1.1 404"));
}

TEST_F(WebServerTest, AFaceIsGivenAsItsPictureAndItsSizeOnlyForADisciplineOfTheCatalogue) {
    const QJsonObject face = QJsonDocument::fromJson(get("/api/faces/airrifle").body).object();
    EXPECT_GT(face["width_mm"].toDouble(), 45.5);  // the whole face, its outer ring inside
    EXPECT_DOUBLE_EQ(face["calibre_mm"].toDouble(), 4.5);
    // The address comes from the first answer, so the two replies are checked to fit together.
    const Answer picture = get(face["picture"].toString().toUtf8());
    EXPECT_TRUE(picture.head.contains("Content-Type: image/png")) << picture.head.data();
    EXPECT_TRUE(picture.body.startsWith("\x89PNG"));
    EXPECT_EQ(get("/api/faces/airrifle/picture.png").body, picture.body);  // kept, not redrawn
    EXPECT_TRUE(get("/api/faces/no_such_face").head.startsWith("HTTP/1.1 404"));
}

TEST_F(WebServerTest, PagesAreServedAndNothingElseIsReachable) {
    const Answer page = get("/");
    EXPECT_TRUE(page.head.startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(page.body.contains("<table id=\"board\">"));
    // Plain dots, percent-encoded dots, dots behind a valid API path and a page that does not
    // exist must all end the same way.
    for (const QByteArray path : {"/../CMakeLists.txt", "/%2e%2e/%2e%2e/etc/passwd",
                                  "/api/events/1/../../index.html", "/nothing.html"}) {
        EXPECT_TRUE(get(path).head.startsWith("HTTP/1.1 404")) << path.data();
    }
    // The same path answers a GET, so the refusal is for the method.
    const Answer post =
        request("POST /api/events HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    EXPECT_TRUE(post.head.startsWith("HTTP/1.1 405")) << post.head.data();
}

TEST_F(WebServerTest, AConnectionGivenNothingForAWhileIsClosedButALiveStreamIsNot) {
    // Ten connections are allowed, so the cap plays no part here; the last number, 1000 ms, is the
    // quiet limit under test. It leaves ample room within the 5000 ms that run_until waits.
    start(WebLimits{10, 1024, 1 << 20, 1000});
    auto idle = connect_client();
    auto slow = connect_client();
    slow->write("GET /api/events HTTP/1.1\r\n");  // and never the rest
    auto stream = connect_client();
    stream->write("GET /api/stream HTTP/1.1\r\nHost: x\r\n\r\n");
    const long long m = lane_match(2, "Cy", "Kiel");
    QElapsedTimer t;
    t.start();
    int shot_number = 0;
    // Called on every turn of the waits below, it stores at most one shot per call: the first
    // after 200 ms, the second after 400 ms and so on.
    const auto shots_now_and_then = [&] {
        // The stream hears of a shot more often than the quiet limit.
        if (t.elapsed() > 200 * (shot_number + 1)) shot(m, ++shot_number, 9.0);
    };
    // The comma runs the shots and then yields the time test. At 100 ms, a tenth of the limit, the
    // half-sent request must still be open.
    run_until([&] { return shots_now_and_then(), t.elapsed() > 100; });
    EXPECT_EQ(slow->state(), QAbstractSocket::ConnectedState) << "not closed before its time";
    EXPECT_TRUE(run_until([&] {
        shots_now_and_then();
        return idle->state() == QAbstractSocket::UnconnectedState &&
               slow->state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_EQ(stream->state(), QAbstractSocket::ConnectedState);
    // The server's own count confirms that the stream is alive on its side as well, not just that
    // the client has yet to hear of a close.
    EXPECT_EQ(server->open_streams(), 1);
}

// A second publishing store over the same database plays the restarted program. It never saw the
// match being added, so the lane in its message has to come from the database.
TEST_F(WebServerTest, AfterARestartTheShotsOfAMatchStoredBeforeStillNameTheirLane) {
    const long long m = lane_match(4, "Bo", "Bergen");
    LiveFeed restarted_feed;
    PublishingStore restarted(sqlite, restarted_feed);
    restarted.open_event("Club final");
    StoredShot later;
    later.match_id = m;
    later.number = 1;
    later.score_text = "6.0";
    ASSERT_TRUE(restarted.add_shot(later));
    const auto told = restarted_feed.since(0);
    // One message only: opening the event again under the same name published nothing, and the
    // event number checked below is still the first one.
    ASSERT_TRUE(told && told->size() == 1);
    const QJsonObject data = QJsonDocument::fromJson(told->front().data).object();
    EXPECT_EQ(data["lane"].toInt(), 4);
    EXPECT_EQ(data["event"].toInt(), event);
}

// Reads the stream until it holds `count` events; their ids in order.
std::vector<long long> read_events(QTcpSocket& socket, QByteArray& seen, int count) {
    std::vector<long long> ids;
    run_until([&] {
        seen += socket.readAll();
        // The text in seen grows over several calls, so ids are counted afresh from its start each
        // time. A later call therefore returns the earlier ids as well, and count is a total, not
        // a number of new events.
        ids.clear();
        for (const QByteArray& line : seen.split('\n')) {
            if (line.startsWith("id: ")) ids.push_back(line.mid(4).toLongLong());
        }
        return static_cast<int>(ids.size()) >= count;
    });
    return ids;
}

TEST_F(WebServerTest, AStreamThatComesBackWithItsLastIdGetsWhatItMissed) {
    const long long m = lane_match(4, "Bo", "Bergen");  // event 1: the match
    auto first = connect_client();
    first->write("GET /api/stream HTTP/1.1\r\nHost: x\r\nAccept: text/event-stream\r\n\r\n");
    // Without this wait the shot could be published before the server has read the request, and
    // the new stream would miss it.
    ASSERT_TRUE(run_until([&] { return server->open_streams() == 1; }));
    shot(m, 1, 10.0);
    QByteArray text;
    EXPECT_EQ(read_events(*first, text, 1), (std::vector<long long>{2}))
        << "a new stream starts at the present";
    EXPECT_TRUE(text.startsWith("HTTP/1.1 200")) << text.data();
    EXPECT_TRUE(text.contains("Content-Type: text/event-stream")) << text.data();
    EXPECT_TRUE(text.contains("event: shot\ndata: {")) << text.data();
    first->abort();  // the phone sleeps

    shot(m, 2, 9.0);
    shot(m, 3, 8.0);
    auto back = connect_client();
    // The client last saw id 2, and the shots stored while it was away took 3 and 4. They come
    // first, and the live shot after them follows as 5 on the same connection.
    back->write("GET /api/stream HTTP/1.1\r\nHost: x\r\nLast-Event-ID: 2\r\n\r\n");
    QByteArray caught;
    EXPECT_EQ(read_events(*back, caught, 2), (std::vector<long long>{3, 4}));
    shot(m, 4, 7.0);
    EXPECT_EQ(read_events(*back, caught, 3), (std::vector<long long>{3, 4, 5}));
    EXPECT_EQ(server->open_streams(), 1) << "the dropped stream is gone";

    auto lost = connect_client();
    // The last id is given in the query here instead of the header. The newest id is 5, so 999
    // cannot belong to this feed and the stream is told to start over.
    lost->write("GET /api/stream?last_event_id=999 HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray reset;
    read_events(*lost, reset, 1);
    EXPECT_TRUE(reset.contains("event: reset")) << reset.data();
}

TEST_F(WebServerTest, ConnectionsOverTheCapAndOversizedRequestsAreDroppedWhileOthersAreServed) {
    // Three connections and 1024 bytes of request are the caps under test. The quiet limit of 30 s
    // is far beyond the 5 s waits, so it cannot be what closes a socket here.
    start(WebLimits{3, 1024, 1 << 20, 30000});
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 3; ++i) held.push_back(connect_client());
    // Waiting until the server has counted all three makes sure that the next one is the one over
    // the cap.
    ASSERT_TRUE(run_until([&] { return server->connections().open_connections() == 3; }));
    // Not made with connect_client(), which expects to see the connected state: a refused socket
    // may already be closed again when the condition is next tried.
    QTcpSocket over;
    over.connectToHost(QHostAddress::LocalHost, server->port());
    EXPECT_TRUE(run_until([&] { return server->connections().refused() == 1; }));
    EXPECT_TRUE(run_until([&] { return over.state() == QAbstractSocket::UnconnectedState; }));

    // The head is never finished with a blank line, so the server must drop the connection on size
    // alone, without waiting for the end.
    held[0]->write("GET /api/events HTTP/1.1\r\nHost: x\r\nX-Filler: " + QByteArray(4000, 'a'));
    EXPECT_TRUE(run_until([&] { return held[0]->state() == QAbstractSocket::UnconnectedState; }));
    held.clear();
    // The server learns of the closed sockets only through its event loop. Asking before the count
    // is back to zero could get the new client refused as well.
    ASSERT_TRUE(run_until([&] { return server->connections().open_connections() == 0; }));
    EXPECT_TRUE(get("/api/events").head.startsWith("HTTP/1.1 200"));
}

}  // namespace
}  // namespace halvik::range::web

// A bare event-stream server on Qt HttpServer for the load script: every client of /stream
// gets one event per tick carrying the time it was sent, from one thread.
#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Stream {
    QHttpServerResponder responder;
    // Turns null when the socket is destroyed, which is how the tick finds the streams to drop.
    QPointer<QTcpSocket> socket;
};

long long now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? static_cast<quint16>(std::atoi(argv[1])) : 18080;
    const int interval_ms = argc > 2 ? std::atoi(argv[2]) : 100;
    std::vector<std::unique_ptr<Stream>> streams;
    QHttpServer server;
    server.route("/stream", [&streams](const QHttpServerRequest&, QHttpServerResponder&& r) {
        auto s = std::make_unique<Stream>(Stream{std::move(r), nullptr});
        // Asked of the stored responder, because r has already been moved from.
        s->socket = s->responder.socket();
        s->responder.writeStatusLine();
        s->responder.writeHeader("Content-Type", "text/event-stream");
        s->responder.writeHeader("Cache-Control", "no-cache");
        s->responder.writeBody(QByteArray("\r\n: open\n\n"));
        streams.push_back(std::move(s));
    });
    if (server.listen(QHostAddress::LocalHost, port) == 0) {
        std::fprintf(stderr, "cannot listen on %u\n", port);
        return 1;
    }
    long long id = 0;
    QTimer tick;
    // Runs on the same event loop as the route handler, so streams needs no lock. The event is
    // built once per tick: all clients get the same send time, and the delay of a client late in
    // the list includes the writes to those before it.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++id;
        const QByteArray event =
            "id: " + QByteArray::number(id) + "\ndata: " + QByteArray::number(now_us()) + "\n\n";
        // Must come before the writes, which use each socket without checking it for null.
        std::erase_if(streams, [](const auto& s) { return s->socket.isNull(); });
        for (auto& s : streams) s->socket->write(event);
    });
    tick.start(interval_ms);
    std::printf("ready\n");
    // Stdout is buffered when it goes to a pipe, so without the flush a waiting script would not
    // see the line while the server runs.
    std::fflush(stdout);
    return app.exec();
}

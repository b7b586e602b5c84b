/*
 * Answers GET requests and feeds the live streams, with one handler taking every request. That
 * handler has route_of sort the path and replies from the embedded files, the store, the faces or
 * the result lists, or opens a stream. An open stream stays in streams_ after its opening text is
 * written, and from then on each published event and a regular timer comment reach it through
 * send(). Everything shares one thread, so streams_ needs no lock.
 */
#include "range_web/web_server.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <algorithm>

#include "range_web/api_json.h"
#include "range_web/json_text.h"

namespace halvik::range::web {
namespace {

using Status = QHttpServerResponder::StatusCode;

// With no-cache a browser may keep a copy but must ask again before using it; nosniff holds it to
// the content type given here.
void reply(QHttpServerResponder&& responder, const QByteArray& type, const QByteArray& body,
           Status status = Status::Ok) {
    responder.write(body,
                    {{"Content-Type", type},
                     {"Cache-Control", "no-cache"},
                     {"X-Content-Type-Options", "nosniff"}},
                    status);
}

void reply_json(QHttpServerResponder&& responder, const QByteArray& json) {
    reply(std::move(responder), "application/json; charset=utf-8", json);
}

void reply_error(QHttpServerResponder&& responder, Status status, const char* text) {
    reply(std::move(responder), "text/plain; charset=utf-8", text, status);
}

// Sent as a file to save; the name carries only numbers, never a text from the database.
void reply_download(QHttpServerResponder&& responder, const QByteArray& type,
                    const QByteArray& body, const QByteArray& file_name) {
    responder.write(body,
                    {{"Content-Type", type},
                     {"Content-Disposition", "attachment; filename=\"" + file_name + "\""},
                     {"Cache-Control", "no-cache"},
                     {"X-Content-Type-Options", "nosniff"}},
                    Status::Ok);
}

// The list is written to a file in a temporary directory and read back whole. The directory and
// the file are removed when dir goes out of scope, by which time the bytes are in memory.
QByteArray pdf_bytes(const ResultList& list) {
    const QTemporaryDir dir;
    if (!dir.isValid()) return {};
    const QString path = dir.filePath("results.pdf");
    write_result_list_pdf(list, path.toStdString());
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The id a returning browser saw last: EventSource sends it as Last-Event-ID; a page opening
// its stream anew may give it in the query.
std::optional<long long> last_seen(const QHttpServerRequest& request) {
    QByteArray text = request.value("Last-Event-ID");
    // The header comes first because a reconnecting EventSource repeats its original address,
    // whose query may hold an older id than the one seen last.
    if (text.isEmpty()) text = request.query().queryItemValue("last_event_id").toLatin1();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const long long id = text.toLongLong(&ok);
    // Text that is no number becomes -1 and not "nothing": the browser did claim to have seen
    // something. Ids start at 1, so -1 was never given out, and by its contract since() then
    // returns nothing, which leads to a reset.
    return ok ? std::optional<long long>(id) : std::optional<long long>(-1);
}

}  // namespace

WebServer::WebServer(PublishingStore& store, LiveFeed& feed, const WebLimits& limits)
    : store_(store), feed_(feed), limits_(limits), tcp_(new CappedTcpServer(limits)) {
    // With the parent set, the socket server is freed even when listen() fails and bind() is never
    // reached.
    tcp_->setParent(&http_);
    // No routes are registered on http_, so every request ends up in this handler.
    http_.setMissingHandler(
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            answer(request, std::move(responder));
        });
    // The feed holds a single listener, so this one replaces whichever was set before.
    feed_.on_publish([this](const FeedEvent& event) { send(stream_text(event)); });
    // A comment now and then finds the streams whose reader has gone without a word.
    QObject::connect(&keep_alive_, &QTimer::timeout, [this] { send(": alive\n\n"); });
    keep_alive_.start(15000);
}

WebServer::~WebServer() {
    // The listener holds a pointer to this server, and the feed is only borrowed and may live
    // longer. Left in place, the next publish would call into a destroyed object.
    feed_.on_publish(nullptr);
}

bool WebServer::listen(const QHostAddress& address, quint16 port) {
    if (!tcp_->listen(address, port)) return false;
    // The HTTP server can be bound only to a socket server that is already listening, hence this
    // order.
    http_.bind(tcp_);
    return true;
}

void WebServer::answer(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    // HEAD is refused as well, since only GET passes.
    if (request.method() != QHttpServerRequest::Method::Get) {
        reply_error(std::move(responder), Status::MethodNotAllowed, "read only\n");
        return;
    }
    // The path stays percent-encoded, so an escaped slash (%2F) cannot add a segment to the route.
    const std::string path = request.url().path(QUrl::FullyEncoded).toStdString();
    const WebRoute route = route_of(path);
    using Kind = WebRoute::Kind;
    switch (route.kind) {
        case Kind::FILE:
            // A name that is not embedded leaves the switch and gets the same 404 as NOT_FOUND.
            if (const auto file = files_.find(path)) {
                reply(std::move(responder), file->content_type, file->body);
                return;
            }
            break;
        case Kind::STREAM:
            open_stream(request, std::move(responder));
            return;
        case Kind::EVENTS:
            reply_json(std::move(responder), json_bytes(events_json(store_.events())));
            return;
        case Kind::RELAYS:
            reply_json(std::move(responder), json_bytes(relays_json(store_, route.event)));
            return;
        case Kind::LANES:
            reply_json(std::move(responder),
                       json_bytes(lanes_json(store_, route.event, route.relay)));
            return;
        case Kind::SHOTS:
            reply_json(std::move(responder),
                       json_bytes(shots_json(store_, route.event, route.relay, route.lane)));
            return;
        case Kind::FACE:
        case Kind::FACE_PICTURE:
            answer_face(route, std::move(responder));
            return;
        case Kind::RESULTS:
            answer_results(route, std::move(responder));
            return;
        case Kind::NOT_FOUND:
            break;
    }
    reply_error(std::move(responder), Status::NotFound, "not found\n");
}

void WebServer::answer_face(const WebRoute& route, QHttpServerResponder&& responder) {
    const FacePicture* face = faces_.find(route.discipline);
    if (face == nullptr) {
        reply_error(std::move(responder), Status::NotFound, "not found\n");
    } else if (route.kind == WebRoute::Kind::FACE_PICTURE) {
        reply(std::move(responder), "image/png", face->png);
    } else {
        // route_of let only letters, digits and underscores through, so the name fits into the
        // picture's address without escaping.
        const QString name = QString::fromStdString(route.discipline);
        reply_json(std::move(responder),
                   json_bytes(QJsonObject{{"discipline", name},
                                          {"width_mm", face->width_mm},
                                          {"calibre_mm", face->calibre_mm},
                                          {"picture", "/api/faces/" + name + "/picture.png"}}));
    }
}

void WebServer::answer_results(const WebRoute& route, QHttpServerResponder&& responder) {
    const auto events = store_.events();
    // The event is looked up first because the lists need its name, and an unknown id has to end
    // in a 404.
    const auto event = std::find_if(events.begin(), events.end(),
                                    [&](const EventName& e) { return e.id == route.event; });
    if (event == events.end()) {
        reply_error(std::move(responder), Status::NotFound, "not found\n");
        return;
    }
    // A relay of 0 cannot come from a path, as number() starts at 1, so it can stand for the whole
    // event.
    const ResultList list = route.relay == 0
                                ? event_result_list(store_, event->id, event->name)
                                : relay_result_list(store_, event->id, event->name, route.relay);
    // Relay 2 of event 3 as CSV is saved as results-event-3-relay-2.csv.
    QByteArray name = "results-event-" + QByteArray::number(event->id);
    if (route.relay != 0) name += "-relay-" + QByteArray::number(route.relay);
    using Format = WebRoute::Format;
    switch (route.format) {
        case Format::JSON:
            reply_json(std::move(responder), json_bytes(result_list_json(list)));
            return;
        case Format::CSV:
            reply_download(std::move(responder), "text/csv; charset=utf-8",
                           QByteArray::fromStdString(result_list_csv(list)), name + ".csv");
            return;
        case Format::PDF:
            reply_download(std::move(responder), "application/pdf", pdf_bytes(list), name + ".pdf");
            return;
    }
}

void WebServer::open_stream(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    auto stream = std::make_unique<Stream>(Stream{std::move(responder), nullptr});
    // Later events are written straight to the socket. The QPointer turns null when Qt deletes the
    // socket, which is how send() notices that a stream is gone.
    stream->socket = stream->responder.socket();
    // The body runs until the connection closes: no length, no chunks.
    stream->responder.writeStatusLine();
    stream->responder.writeHeader("Content-Type", "text/event-stream; charset=utf-8");
    stream->responder.writeHeader("Cache-Control", "no-cache");
    stream->responder.writeHeader("Connection", "close");
    // The retry field asks the browser to wait two seconds before it reconnects.
    QByteArray opening = "\r\nretry: 2000\n\n";
    // A browser that names no id gets only what is published from now on. A reset carries the
    // newest id, so the browser's next reconnect counts from there and not from the id that was
    // too old.
    if (const auto seen = last_seen(request)) {
        if (const auto missed = feed_.since(*seen)) {
            for (const FeedEvent& e : *missed) opening += stream_text(e);
        } else {
            // Away longer than the feed keeps: the page reads everything again.
            opening +=
                "id: " + QByteArray::number(feed_.last_id()) + "\nevent: reset\ndata: {}\n\n";
        }
    }
    stream->responder.writeBody(opening);
    // Control does not return to the event loop between since() and this line, so no event can
    // slip in between the missed ones and the live ones, or be sent twice.
    streams_.push_back(std::move(stream));
}

void WebServer::send(const QByteArray& text) {
    // Dead and slow streams are removed before anything is written, so the loop below meets only
    // connected sockets.
    std::erase_if(streams_, [this](const std::unique_ptr<Stream>& s) {
        if (s->socket.isNull() || s->socket->state() != QAbstractSocket::ConnectedState) {
            return true;
        }
        // A reader that does not keep up makes its unsent bytes pile up in this process. Cutting
        // it off bounds that memory; the browser can come back with its last id and be given what
        // it missed.
        if (s->socket->bytesToWrite() > limits_.max_unsent_bytes) {
            s->socket->abort();
            return true;
        }
        return false;
    });
    for (auto& s : streams_) s->socket->write(text);
}

}  // namespace halvik::range::web

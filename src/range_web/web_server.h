#pragma once
// The range's web side: the embedded pages, the read-only JSON API and the live event stream,
// on Qt HttpServer in the thread of the engine (one thread holds a hall of streams). Nothing
// here can send anything to a lane.

#include <QHostAddress>
#include <QHttpServer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <vector>

#include "range_web/capped_tcp_server.h"
#include "range_web/embedded_files.h"
#include "range_web/face_pictures.h"
#include "range_web/live_feed.h"
#include "range_web/publishing_store.h"
#include "range_web/web_route.h"

namespace halvik::range::web {

class WebServer {
  public:
    WebServer(PublishingStore& store, LiveFeed& feed, const WebLimits& limits = {});
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // False when the address and port cannot be had.
    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const { return tcp_->serverPort(); }
    int open_streams() const { return static_cast<int>(streams_.size()); }
    const CappedTcpServer& connections() const { return *tcp_; }

  private:
    struct Stream {
        QHttpServerResponder responder;
        QPointer<QTcpSocket> socket;
    };
    void answer(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void open_stream(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void answer_face(const WebRoute& route, QHttpServerResponder&& responder);
    void answer_results(const WebRoute& route, QHttpServerResponder&& responder);
    void send(const QByteArray& text);

    PublishingStore& store_;
    LiveFeed& feed_;
    WebLimits limits_;
    EmbeddedFiles files_;
    FacePictures faces_;
    QHttpServer http_;
    CappedTcpServer* tcp_;  // a child of the HTTP server, which owns what it is bound to
    QTimer keep_alive_;
    std::vector<std::unique_ptr<Stream>> streams_;  // destroyed before the server
};

}  // namespace halvik::range::web

#pragma once
// The web server's listening socket, guarding the program against clients that misbehave: a
// connection over the cap is closed at once, one that sends more than a request may hold
// before it is answered is dropped, and so is one that has had nothing for a while.

#include <QTcpServer>
#include <cstdint>

namespace halvik::range::web {

struct WebLimits {
    int max_connections = 2000;               // above a full hall of phones with one stream each
    std::int64_t max_request_bytes = 16384;   // a GET with its headers; nothing here has a body
    std::int64_t max_unsent_bytes = 1 << 20;  // a stream that reads slower is dropped
    // A connection given nothing for this long is closed: one idle after its answers, or one
    // that never finishes its request. A live stream's keep-alive comes twice as often.
    int quiet_ms = 30000;
};

class CappedTcpServer : public QTcpServer {
  public:
    explicit CappedTcpServer(const WebLimits& limits) : limits_(limits) {}
    int open_connections() const { return open_; }
    long long refused() const { return refused_; }

  protected:
    void incomingConnection(qintptr descriptor) override;

  private:
    WebLimits limits_;
    int open_ = 0;
    long long refused_ = 0;
};

}  // namespace halvik::range::web

#pragma once
// Listens on the master port for the stations' messages. Each connection carries one message,
// closed by "message end" or by the station closing; the caps are those of the station's own
// listener: 64 KiB a message, 2 s to the first byte, 20 s for the whole message, and a bound
// on the connections read at once (more wait until one ends). Whatever breaks a cap is logged
// and dropped.

#include <QHostAddress>
#include <QTcpServer>
#include <functional>
#include <memory>
#include <string>

namespace halvik::range {

struct MessageServerLimits {
    std::size_t max_message_bytes = 64 * 1024;
    int first_byte_ms = 2000;
    int whole_message_ms = 20000;
    int max_connections = 64;
};

class MessageServer {
  public:
    using Deliver = std::function<void(const std::string& text, const std::string& peer)>;
    MessageServer(Deliver deliver, MessageServerLimits limits = {});
    ~MessageServer();
    MessageServer(const MessageServer&) = delete;
    MessageServer& operator=(const MessageServer&) = delete;

    // False, with the reason on the console, when the port cannot be bound.
    bool listen(const QHostAddress& address, int port);
    int port() const;
    int open_connections() const { return open_; }

  private:
    static constexpr int kListenBacklog = 1024;  // connections the kernel holds while all wait
    void accept();
    Deliver deliver_;
    MessageServerLimits limits_;
    std::unique_ptr<QTcpServer> server_;
    int open_ = 0;
};

}  // namespace halvik::range

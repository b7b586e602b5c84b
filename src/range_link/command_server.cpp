#include "range_link/command_server.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string_view>

#include "core/console.h"
#include "range_link/message_format.h"
#include "range_link/range_link.h"
#include "range_link/utf8_text.h"

namespace halvik {
namespace {

constexpr qint64 kChunkSize = 1024;
// Connections beyond those read at once wait in the system, connected, until a place comes
// free.
constexpr int kBacklog = 16;
// Qt stops accepting after an accept error it does not count as passing; the master must still
// get through, so accepting starts again after this.
constexpr int kAcceptRetryMs = 100;

bool ends_with_message_end(const std::string& text) {
    return text.size() >= kMessageEnd.size() &&
           std::string_view(text).substr(text.size() - kMessageEnd.size()) == kMessageEnd;
}

}  // namespace

// Keeps the peer's address from the accept on: Qt forgets it once the peer has closed, which a
// connection that waited for a place may have done.
class PeerSocket : public QTcpSocket {
  public:
    using QTcpSocket::QTcpSocket;
    std::string peer;  // dotted IPv4
};

class CommandPort : public QTcpServer {
  protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new PeerSocket(this);
        // A connection holds one chunk in memory; what it sends beyond waits in the system
        // until the chunk has been read.
        socket->setReadBufferSize(kChunkSize);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;  // no connection behind it, so no peer to adopt as the master
            return;
        }
        socket->peer = socket->peerAddress().toString().toStdString();
        addPendingConnection(socket);
    }
};

// Reads one message: until the peer closes or the text ends in "message end". A peer that
// sends too much, nothing within the first-byte limit, or not all within the receive limit,
// loses its message, so it cannot hold its place.
class MessageReader : public QObject {
  public:
    MessageReader(CommandServer& server, PeerSocket* socket)
        : QObject(&server.readers_), server_(server), socket_(socket) {
        socket_->setParent(this);
        connect(socket_, &QTcpSocket::readyRead, this, &MessageReader::read_available);
        connect(socket_, &QTcpSocket::disconnected, this, &MessageReader::closed);
        connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError) {
                // A broken connection ends the message like a close.
                console::line("receive from " + socket_->peer + ": " +
                              socket_->errorString().toStdString());
            }
            closed();
        });
        const LinkTiming& timing = server_.link_.timing();
        for (QTimer* timer : {&first_byte_, &deadline_}) {
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
        }
        connect(&first_byte_, &QTimer::timeout, this, [this] {
            if (bytes_.empty()) no_first_byte();
        });
        connect(&deadline_, &QTimer::timeout, this, [this] {
            if (bytes_.empty()) return no_first_byte();
            console::printf("message from %s not complete after %g s, dropped",
                            socket_->peer.c_str(), server_.link_.timing().receive_limit_s);
            finish(std::nullopt);
        });
        first_byte_.start(
            net::milliseconds(std::min(timing.first_byte_limit_s, timing.receive_limit_s)));
        deadline_.start(net::milliseconds(timing.receive_limit_s));
        // What arrived while the connection waited for its place, and a close meanwhile, are
        // seen on the next turn of the loop.
        QTimer::singleShot(0, this, [this] {
            if (socket_->state() == QAbstractSocket::UnconnectedState) {
                closed();
            } else {
                read_available();
            }
        });
    }

  private:
    void read_available() {
        while (!done_) {
            if (ends_with_message_end(bytes_)) {
                return finish(utf8_or_replacement(bytes_));
            }
            const QByteArray chunk = socket_->read(kChunkSize);
            if (chunk.isEmpty()) return;
            bytes_.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
            const std::size_t max = server_.link_.timing().max_message_bytes;
            if (bytes_.size() > max) {
                console::printf("message from %s longer than %zu bytes, dropped",
                                socket_->peer.c_str(), max);
                return finish(std::nullopt);
            }
            if (!ends_with_message_end(bytes_)) {
                server_.link_.count_open_message_bytes(static_cast<std::size_t>(chunk.size()));
            }
        }
    }

    // The peer closed: what it sent is the message.
    void closed() {
        read_available();
        if (!done_) finish(utf8_or_replacement(bytes_));
    }

    void no_first_byte() {
        const LinkTiming& timing = server_.link_.timing();
        console::printf("no data from %s within %g s, connection closed", socket_->peer.c_str(),
                        std::min(timing.first_byte_limit_s, timing.receive_limit_s));
        finish(std::nullopt);
    }

    // Decoded as a whole, so a character split between two chunks survives.
    void finish(std::optional<std::string> text) {
        done_ = true;
        first_byte_.stop();
        deadline_.stop();
        disconnect(socket_, nullptr, this, nullptr);
        socket_->close();
        if (text) {
            server_.received_.push({socket_->peer, std::move(*text)});
        } else {
            server_.received_.release();
            server_.place_freed();
        }
        deleteLater();  // with the socket, once its signal has returned
    }

    CommandServer& server_;
    PeerSocket* socket_;
    std::string bytes_;
    QTimer first_byte_;
    QTimer deadline_;
    bool done_ = false;
};

CommandServer::CommandServer(RangeLink& link, ReceivedMessages& received)
    : link_(link), received_(received), port_(std::make_unique<CommandPort>()) {
    const int port = link.config().port_in;
    net::check_port(port);
    port_->setProxy(QNetworkProxy::NoProxy);
    port_->setMaxPendingConnections(1);  // accepted and waiting for a place, in Qt's hands
    port_->setListenBacklogSize(kBacklog);
    if (!port_->listen(QHostAddress::AnyIPv4, static_cast<quint16>(port))) {
        throw net::NetworkError("bind to port " + std::to_string(port) + ": " +
                                port_->errorString().toStdString());
    }
    QObject::connect(port_.get(), &QTcpServer::newConnection, &readers_,
                     [this] { take_connections(); });
    QObject::connect(port_.get(), &QTcpServer::acceptError, &readers_, [this] {
        console::line("accept: " + port_->errorString().toStdString());
        QTimer::singleShot(kAcceptRetryMs, &readers_, [this] { port_->resumeAccepting(); });
    });
}

CommandServer::~CommandServer() = default;

void CommandServer::place_freed() {
    QMetaObject::invokeMethod(
        &readers_, [this] { take_connections(); }, Qt::QueuedConnection);
}

void CommandServer::take_connections() {
    while (port_->hasPendingConnections() && received_.reserve(0)) {
        auto* socket = static_cast<PeerSocket*>(port_->nextPendingConnection());
        if (!link_.accepts_peer(socket->peer, "command")) {
            received_.release();
            socket->close();  // unread
            socket->deleteLater();
            continue;
        }
        new MessageReader(*this, socket);  // owned by readers_
    }
}

}  // namespace halvik

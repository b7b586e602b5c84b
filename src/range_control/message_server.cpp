#include "range_control/message_server.h"

#include <QTcpSocket>
#include <QTimer>

#include "core/console.h"
#include "core/decimal_text.h"
#include "range_link/message_format.h"

namespace halvik::range {
namespace {

std::string peer_of(const QTcpSocket& socket) {
    QHostAddress address = socket.peerAddress();
    bool is_v4 = false;
    const quint32 v4 = address.toIPv4Address(&is_v4);
    if (is_v4) address = QHostAddress(v4);  // "::ffff:10.0.0.3" reads as "10.0.0.3"
    return address.toString().toStdString();
}

std::string seconds_text(int ms) {
    std::string text = shortest_decimal_text(ms / 1000.0);
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text + " s";
}

}  // namespace

MessageServer::MessageServer(Deliver deliver, MessageServerLimits limits)
    : deliver_(std::move(deliver)), limits_(limits), server_(std::make_unique<QTcpServer>()) {
    // Connections beyond the cap wait, first in the server's own queue, then in the kernel's
    // backlog, until a connection being read ends: a station sends each upload once, so one
    // turned away would reach the results only with the list asked for at the match's end.
    server_->setMaxPendingConnections(limits_.max_connections);
    server_->setListenBacklogSize(kListenBacklog);
    QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(),
                     [this] { accept(); });
}

MessageServer::~MessageServer() = default;

bool MessageServer::listen(const QHostAddress& address, int port) {
    if (!server_->listen(address, static_cast<quint16>(port))) {
        console::line("cannot listen on port " + std::to_string(port) + ": " +
                      server_->errorString().toStdString());
        return false;
    }
    return true;
}

int MessageServer::port() const {
    return server_->serverPort();
}

void MessageServer::accept() {
    while (open_ < limits_.max_connections && server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        const std::string peer = peer_of(*socket);
        ++open_;
        // The reading state lives as long as the socket; the socket is the context of every
        // connection below, so nothing fires after it is gone.
        auto buffer = std::make_shared<std::string>();
        auto finished = std::make_shared<bool>(false);
        auto* first_byte = new QTimer(socket);
        auto* whole = new QTimer(socket);
        first_byte->setSingleShot(true);
        whole->setSingleShot(true);
        const auto finish = [this, socket, buffer, finished, peer](const std::string& drop_reason) {
            if (*finished) return;
            *finished = true;
            --open_;
            socket->abort();
            socket->deleteLater();
            // A place is free: the next waiting connection, once this handler has returned.
            QMetaObject::invokeMethod(
                server_.get(), [this] { accept(); }, Qt::QueuedConnection);
            if (!drop_reason.empty()) {
                console::line("dropped a connection from " + peer + ": " + drop_reason);
            } else {
                deliver_(*buffer, peer);
            }
        };
        QObject::connect(first_byte, &QTimer::timeout, socket,
                         [finish, limit = seconds_text(limits_.first_byte_ms)] {
                             finish("no byte within " + limit);
                         });
        QObject::connect(whole, &QTimer::timeout, socket,
                         [finish, limit = seconds_text(limits_.whole_message_ms)] {
                             finish("the message took longer than " + limit);
                         });
        QObject::connect(
            socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, finish, first_byte] {
                first_byte->stop();
                const QByteArray bytes = socket->readAll();
                if (buffer->size() + static_cast<std::size_t>(bytes.size()) >
                    limits_.max_message_bytes) {
                    finish("the message is longer than " +
                           std::to_string(limits_.max_message_bytes / 1024) + " KiB");
                    return;
                }
                buffer->append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
                if (buffer->ends_with(kMessageEnd)) finish("");
            });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [buffer, finish] {
            if (buffer->empty()) {
                finish("closed without a message");
            } else {
                finish("");  // the station closed: what came is the message
            }
        });
        first_byte->start(limits_.first_byte_ms);
        whole->start(limits_.whole_message_ms);
        // Bytes may have come with the connection already.
        if (socket->bytesAvailable() > 0) QMetaObject::invokeMethod(socket, "readyRead");
    }
}

}  // namespace halvik::range

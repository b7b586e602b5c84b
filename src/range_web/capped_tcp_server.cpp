/*
 * Closes a new connection when the cap is reached, or wraps it in a socket whose signals keep the
 * open count and enforce the limits. The socket owns its timer and deletes itself once
 * disconnected, so abort() is enough to end a connection and free its place.
 */
#include "range_web/capped_tcp_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <memory>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <unistd.h>
#endif

namespace halvik::range::web {

void CappedTcpServer::incomingConnection(qintptr descriptor) {
    if (open_ >= limits_.max_connections) {
        ++refused_;
#ifdef _WIN32
        ::closesocket(static_cast<SOCKET>(descriptor));
#else
        ::close(static_cast<int>(descriptor));
#endif
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    ++open_;
    // Connected only after the descriptor is taken, so a socket deleted above cannot lower a count
    // it never raised.
    connect(socket, &QObject::destroyed, this, [this] { --open_; });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes read since the last answer went out. Connected before the HTTP server's own
    // reader, so each new chunk is counted before it is taken.
    auto unanswered = std::make_shared<std::int64_t>(0);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, unanswered] {
        *unanswered += socket->bytesAvailable();
        if (*unanswered > limits_.max_request_bytes) socket->abort();
    });
    auto* quiet = new QTimer(socket);
    quiet->setSingleShot(true);
    connect(quiet, &QTimer::timeout, socket, &QTcpSocket::abort);
    quiet->start(limits_.quiet_ms);
    // Only outgoing bytes reset the two limits; a client that keeps sending without being answered
    // does not put off the timeout.
    connect(socket, &QTcpSocket::bytesWritten, this, [unanswered, quiet](qint64) {
        *unanswered = 0;
        quiet->start();
    });
    addPendingConnection(socket);
}

}  // namespace halvik::range::web

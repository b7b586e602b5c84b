/*
 * Sends each command on a TCP socket of its own, driven by Qt signals: connected writes the text,
 * the last byte written closes the connection, and disconnected, an error or the timer ends the
 * attempt. All these endings meet in one finish lambda, so done is called once at most, with an
 * empty string for success. The discovery datagram goes out on a shared UDP socket.
 */
#include "range_control/qt_station_link.h"

#include <QTcpSocket>
#include <QTimer>

#include "core/console.h"

namespace halvik::range {

// The payload is not read by the stations; it names the sender for their console.
constexpr char kDiscoveryPayload[] = "halvik-range";

QtStationLink::QtStationLink(QHostAddress discovery_address, int discovery_port, int timeout_ms)
    : discovery_address_(std::move(discovery_address)),
      discovery_port_(discovery_port),
      timeout_ms_(timeout_ms),
      udp_(std::make_unique<QUdpSocket>()) {}

QtStationLink::~QtStationLink() = default;

void QtStationLink::send(const std::string& address, int port, const std::string& text, Done done) {
    auto* socket = new QTcpSocket();
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    auto finished = std::make_shared<bool>(false);
    // abort() can emit disconnected while this runs, so the flag is set first and the nested call
    // returns at once. deleteLater() is needed because finish runs inside the socket's own signal
    // handlers; the timer, its child, goes with it.
    const auto finish = [socket, finished, done](const std::string& error) {
        if (*finished) return;
        *finished = true;
        socket->abort();
        socket->deleteLater();
        done(error);
    };
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    QObject::connect(socket, &QTcpSocket::connected, socket,
                     [socket, bytes] { socket->write(bytes); });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0) socket->disconnectFromHost();
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [finish] { finish(""); });
    // After a remote close, disconnected reports the success, so only the other errors are passed
    // on here.
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [socket, finish](QAbstractSocket::SocketError error) {
                         // The station closing after the message is the normal end.
                         if (error == QAbstractSocket::RemoteHostClosedError) return;
                         finish(socket->errorString().toStdString());
                     });
    QObject::connect(timer, &QTimer::timeout, socket, [finish, ms = timeout_ms_] {
        finish("no answer within " + std::to_string(ms / 1000) + " s");
    });
    timer->start(timeout_ms_);
    socket->connectToHost(QString::fromStdString(address), static_cast<quint16>(port));
}

void QtStationLink::announce() {
    const qint64 sent =
        udp_->writeDatagram(kDiscoveryPayload, sizeof kDiscoveryPayload - 1, discovery_address_,
                            static_cast<quint16>(discovery_port_));
    if (sent < 0) {
        console::line("discovery not sent: " + udp_->errorString().toStdString());
    }
}

}  // namespace halvik::range

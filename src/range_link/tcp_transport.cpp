#include "range_link/tcp_transport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace halvik::net {
namespace {

void quit_soon(QEventLoop* loop) {
    // Posted, so it reaches the loop on its own thread, even before the loop runs.
    QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
}

// Only the canonical dotted form, as the settings store it: Qt alone would also take "127.1"
// or " 1.2.3.4".
QHostAddress ipv4_address(const std::string& text) {
    QHostAddress address;
    if (!address.setAddress(QString::fromStdString(text)) ||
        address.protocol() != QAbstractSocket::IPv4Protocol ||
        address.toString().toStdString() != text) {
        return {};
    }
    return address;
}

}  // namespace

void StopSignal::raise() {
    std::lock_guard lock(mutex_);
    raised_ = true;
    for (QEventLoop* loop : loops_) quit_soon(loop);
}

void StopSignal::clear() {
    std::lock_guard lock(mutex_);
    raised_ = false;
}

bool StopSignal::raised() const {
    std::lock_guard lock(mutex_);
    return raised_;
}

StopSignal::Watch::Watch(const StopSignal* stop, QEventLoop& loop) : stop_(stop), loop_(&loop) {
    if (stop_ == nullptr) return;
    std::lock_guard lock(stop_->mutex_);
    stop_->loops_.push_back(loop_);
    if (stop_->raised_) quit_soon(loop_);
}

StopSignal::Watch::~Watch() {
    if (stop_ == nullptr) return;
    // Under the lock a raise posts to the loop, so after this none can reach a loop that is gone.
    std::lock_guard lock(stop_->mutex_);
    auto& loops = stop_->loops_;
    loops.erase(std::find(loops.begin(), loops.end(), loop_));
}

int milliseconds(double seconds) {
    return static_cast<int>(std::lround(std::clamp(seconds, 0.0, 1e6) * 1000));
}

void check_port(int port) {
    if (port < 0 || port > 65535) {
        throw NetworkError("port " + std::to_string(port) + " out of range");
    }
}

void send_text(const std::string& address, int port, const std::string& text, double timeout_s,
               const StopSignal* stop) {
    const std::string where = address + ":" + std::to_string(port);
    const QHostAddress peer = ipv4_address(address);
    if (port < 1 || port > 65535 || peer.isNull()) {
        throw NetworkError("not an IPv4 address and port: " + where);
    }
    if (QCoreApplication::instance() == nullptr) {
        throw NetworkError("send to " + where + ": no Qt application to wait in");
    }
    enum class Outcome { PENDING, SENT, FAILED, TIMED_OUT };
    Outcome outcome = Outcome::PENDING;
    bool connected = false;
    QEventLoop loop;
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);  // straight to the master, whatever the environment
    // Each step has the time-out: the connect, then every part of the send.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    const int timeout_ms = milliseconds(timeout_s);
    const QByteArray bytes = QByteArray::fromStdString(text);
    const auto end = [&](Outcome o) {
        outcome = o;
        loop.quit();
    };
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
        connected = true;
        if (bytes.isEmpty()) return end(Outcome::SENT);
        socket.write(bytes);
        timer.start(timeout_ms);
    });
    // Sent once the system holds every byte; it delivers them after the close.
    QObject::connect(&socket, &QTcpSocket::bytesWritten, &loop, [&] {
        if (socket.bytesToWrite() == 0) return end(Outcome::SENT);
        timer.start(timeout_ms);
    });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] { end(Outcome::FAILED); });
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { end(Outcome::TIMED_OUT); });
    const StopSignal::Watch watch(stop, loop);
    timer.start(timeout_ms);
    socket.connectToHost(peer, static_cast<quint16>(port));
    if (outcome == Outcome::PENDING) loop.exec();

    const std::string what = (connected ? "send to " : "connect to ") + where;
    switch (outcome) {
        case Outcome::SENT:
            socket.close();
            return;
        case Outcome::FAILED: {
            const std::string message = what + ": " + socket.errorString().toStdString();
            if (socket.error() == QAbstractSocket::ConnectionRefusedError) {
                throw ConnectionRefused(message);
            }
            if (socket.error() == QAbstractSocket::SocketTimeoutError) {
                throw ConnectionTimedOut(message);
            }
            throw NetworkError(message);
        }
        case Outcome::TIMED_OUT:
            throw ConnectionTimedOut(what + ": timed out");
        case Outcome::PENDING:
            break;  // only the stop signal ends the loop without an outcome
    }
    throw NetworkError(what + ": stopped");
}

}  // namespace halvik::net

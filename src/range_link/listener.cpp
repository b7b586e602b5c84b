#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <exception>
#include <memory>
#include <thread>

#include "core/console.h"
#include "range_link/command_server.h"
#include "range_link/range_link.h"
#include "range_link/received_messages.h"
#include "range_link/utf8_text.h"

namespace halvik {
namespace {

// Connections served at once. One host that connects and sends nothing holds one of them for
// the first-byte limit, so it cannot lock the master out.
constexpr int kConnectionsAtOnce = 4;
constexpr qint64 kMaxDatagramBytes = 1024;

// Every wait of a listener is its thread's event loop, which Qt runs only with an application.
bool has_qt_application(const char* which) {
    if (QCoreApplication::instance() != nullptr) return true;
    console::printf("the %s listener needs a Qt application and does not start", which);
    return false;
}

// The listening socket, bound once; none when the listener must stop first.
std::unique_ptr<CommandServer> bind_command_port(RangeLink& link, ReceivedMessages& received) {
    while (true) {
        try {
            return std::make_unique<CommandServer>(link, received);
        } catch (const net::NetworkError& e) {
            console::line(e.what());
            if (!link.wait(link.timing().bind_retry_s) || !link.allowed()) {
                return nullptr;
            }
        }
    }
}

// On the one handling thread, in the order the messages completed. The sender of a message
// becomes the master just before it is carried out, so its replies go back to it.
void carry_out(RangeLink& link, const ReceivedMessage& message) {
    // Checked again: a match may have started while the message was read.
    if (!link.accepts_peer(message.peer, "command")) {
        return;
    }
    link.adopt_master(message.peer);
    try {
        handle_message(link, message.text);
    } catch (const std::exception& e) {
        console::line(std::string("message handling failed: ") + e.what());
    }
}

void serve_commands(RangeLink& link) {
    QEventLoop loop;  // first: the thread's event dispatcher, which the sockets need
    ReceivedMessages received(kConnectionsAtOnce);
    // One listening socket for the listener's whole life: a master that connects at any moment
    // is taken, never reset by a socket that closes under it.
    const std::unique_ptr<CommandServer> server = bind_command_port(link, received);
    if (!server) return;
    std::thread handler([&link, &received, &server] {
        while (const auto message = received.pop()) {
            carry_out(link, *message);
            received.release();
            server->place_freed();
        }
    });
    {
        const net::StopSignal::Watch watch(&link.stop_signal(), loop);
        loop.exec();
    }
    received.close();
    handler.join();
}  // the connections still being read close with the server

void answer_datagram(RangeLink& link, const QNetworkDatagram& datagram) {
    const QByteArray payload = datagram.data();
    console::line(without_control_characters(utf8_or_replacement(
        std::string(payload.constData(), static_cast<std::size_t>(payload.size())))));
    const std::string sender = datagram.senderAddress().toString().toStdString();
    if (!link.accepts_peer(sender, "discovery")) {
        return;
    }
    link.adopt_master(sender);
    respond_to_ping(link);
}

}  // namespace

void listener(RangeLink& link) {
    MainWindow& mw = link.mainwindow();
    mw.listener_running.store(true);
    if (has_qt_application("command")) {
        serve_commands(link);
    }
    mw.listener_running.store(false);
}

void broadcast_listener(RangeLink& link) {
    if (!has_qt_application("discovery")) return;
    QEventLoop loop;
    // One socket for the listener's life, so a datagram that arrives while the last one is
    // answered waits for its turn instead of being lost.
    QUdpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    const int port = link.config().broadcast_port;
    try {
        net::check_port(port);
    } catch (const net::NetworkError& e) {
        console::line(e.what());
        return;
    }
    if (!socket.bind(QHostAddress::AnyIPv4, static_cast<quint16>(port),
                     QAbstractSocket::DontShareAddress)) {
        // The discovery listener ends; commands still work.
        console::line("bind to port " + std::to_string(port) + ": " +
                      socket.errorString().toStdString());
        return;
    }
    bool answering = false;
    QObject::connect(&socket, &QUdpSocket::readyRead, &loop, [&] {
        // The reply runs an event loop of its own; datagrams that come meanwhile are read by
        // this call once the answer is out, in their order.
        if (answering) return;
        answering = true;
        while (socket.hasPendingDatagrams() && !link.stop_requested()) {
            const QNetworkDatagram datagram = socket.receiveDatagram(kMaxDatagramBytes);
            if (!datagram.isValid()) {
                console::line("receive datagram: " + socket.errorString().toStdString());
                break;
            }
            try {
                answer_datagram(link, datagram);
            } catch (const std::exception& e) {
                console::line(e.what());
            }
        }
        answering = false;
    });
    const net::StopSignal::Watch watch(&link.stop_signal(), loop);
    loop.exec();
}

}  // namespace halvik

#include <chrono>
#include <exception>
#include <optional>

#include "core/console.h"
#include "range_link/message_format.h"
#include "range_link/range_link.h"
#include "range_link/utf8_text.h"

namespace halvik {
namespace {

constexpr std::size_t kChunkSize = 1024;

bool ends_with_message_end(const std::string& text) {
    return text.size() >= kMessageEnd.size() &&
           std::string_view(text).substr(text.size() - kMessageEnd.size()) == kMessageEnd;
}

// Reads one message: until the peer closes or the text ends in "message end". A peer that
// sends too much, or not enough within the receive limit, loses its message, so it cannot hold
// the listener.
std::optional<std::string> receive_message(RangeLink& link, const net::Socket& connection,
                                           const std::string& peer) {
    const auto& timing = link.timing();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timing.receive_limit_s);
    std::string bytes;
    while (!ends_with_message_end(bytes)) {
        const double left =
            std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        const auto ready = net::wait_readable(connection, left, &link.stop_signal());
        if (ready == net::WaitResult::STOPPED) {
            return std::nullopt;
        }
        if (ready == net::WaitResult::TIMEOUT) {
            console::printf("message from %s not complete after %g s, dropped", peer.c_str(),
                            timing.receive_limit_s);
            return std::nullopt;
        }
        std::string chunk;
        try {
            chunk = net::receive_chunk(connection, kChunkSize);
        } catch (const net::NetworkError& e) {
            console::line(e.what());  // a broken connection ends the message like a close
            break;
        }
        if (chunk.empty()) {
            break;  // the peer closed
        }
        bytes += chunk;
        if (bytes.size() > timing.max_message_bytes) {
            console::printf("message from %s longer than %zu bytes, dropped", peer.c_str(),
                            timing.max_message_bytes);
            return std::nullopt;
        }
    }
    // Decoded as a whole, so a character split between two chunks survives.
    return utf8_or_replacement(bytes);
}

}  // namespace

void listener(RangeLink& link) {
    MainWindow& mw = link.mainwindow();
    mw.listener_running.store(true);
    while (true) {
        const LinkConfig config = link.config();
        net::Socket server;
        try {
            server = net::listen_on(config.port_in);
        } catch (const net::NetworkError& e) {
            console::line(e.what());
            server.close();
            if (!link.wait(link.timing().bind_retry_s) || !link.allowed()) {
                break;
            }
            continue;
        }
        if (!link.allowed()) {
            break;
        }
        const auto ready =
            net::wait_readable(server, link.timing().accept_timeout_s, &link.stop_signal());
        if (ready == net::WaitResult::STOPPED) {
            break;
        }
        if (ready == net::WaitResult::TIMEOUT) {
            continue;
        }
        std::optional<std::string> text;
        try {
            net::Accepted accepted = net::accept_connection(server);
            // No second connection until this message has been handled. Closed at once, so a
            // master that connects meanwhile is refused instead of queued and then dropped.
            server.close();
            link.set_master_address(accepted.peer_address);
            text = receive_message(link, accepted.connection, accepted.peer_address);
        } catch (const std::exception& e) {
            console::line(e.what());
        }
        server.close();
        if (!text) {
            continue;
        }
        try {
            handle_message(link, *text);
        } catch (const std::exception& e) {
            console::line(std::string("message handling failed: ") + e.what());
        }
    }
    mw.listener_running.store(false);
}

void broadcast_listener(RangeLink& link) {
    while (true) {
        net::Socket socket;
        try {
            socket = net::bind_udp(link.config().broadcast_port);
        } catch (const net::NetworkError& e) {
            console::line(e.what());  // the discovery listener ends; commands still work
            break;
        }
        if (!link.allowed()) {
            break;
        }
        const auto ready =
            net::wait_readable(socket, link.timing().accept_timeout_s, &link.stop_signal());
        if (ready == net::WaitResult::STOPPED) {
            break;
        }
        if (ready == net::WaitResult::TIMEOUT) {
            continue;
        }
        try {
            const net::Datagram datagram = net::receive_datagram(socket, 1024);
            console::line(utf8_or_replacement(datagram.payload));
            link.set_master_address(datagram.sender_address);
            respond_to_ping(link);
        } catch (const std::exception& e) {
            console::line(e.what());
        }
    }
}

}  // namespace halvik

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include "core/console.h"
#include "range_link/message_format.h"
#include "range_link/range_link.h"
#include "range_link/received_messages.h"
#include "range_link/utf8_text.h"

namespace halvik {
namespace {

constexpr std::size_t kChunkSize = 1024;
// Connections served at once. One host that connects and sends nothing holds one of them for
// the first-byte limit, so it cannot lock the master out.
constexpr int kConnectionsAtOnce = 4;
// Connections beyond those wait in the system, connected, until a place comes free.
constexpr int kBacklog = 16;
// How often a listener waiting for a free place looks whether it must stop.
constexpr double kPlaceWaitS = 0.1;

bool ends_with_message_end(const std::string& text) {
    return text.size() >= kMessageEnd.size() &&
           std::string_view(text).substr(text.size() - kMessageEnd.size()) == kMessageEnd;
}

double seconds_until(std::chrono::steady_clock::time_point deadline) {
    return std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
}

// Reads one message: until the peer closes or the text ends in "message end". A peer that
// sends too much, nothing within the first-byte limit, or not all within the receive limit,
// loses its message, so it cannot hold its place.
std::optional<std::string> receive_message(RangeLink& link, const net::Socket& connection,
                                           const std::string& peer) {
    const auto& timing = link.timing();
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(timing.receive_limit_s));
    const auto first_byte_deadline =
        std::min(deadline, start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(timing.first_byte_limit_s)));
    std::string bytes;
    while (!ends_with_message_end(bytes)) {
        const bool first = bytes.empty();
        const auto ready = net::wait_readable(
            connection, seconds_until(first ? first_byte_deadline : deadline), &link.stop_signal());
        if (ready == net::WaitResult::STOPPED) {
            return std::nullopt;
        }
        if (ready == net::WaitResult::TIMEOUT) {
            if (first) {
                console::printf("no data from %s within %g s, connection closed", peer.c_str(),
                                std::min(timing.first_byte_limit_s, timing.receive_limit_s));
            } else {
                console::printf("message from %s not complete after %g s, dropped", peer.c_str(),
                                timing.receive_limit_s);
            }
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
        if (!ends_with_message_end(bytes)) {
            link.count_open_message_bytes(chunk.size());
        }
    }
    // Decoded as a whole, so a character split between two chunks survives.
    return utf8_or_replacement(bytes);
}

// The listening socket, bound once; none when the listener must stop first.
std::optional<net::Socket> bind_command_port(RangeLink& link) {
    while (true) {
        try {
            return net::listen_on(link.config().port_in, kBacklog);
        } catch (const net::NetworkError& e) {
            console::line(e.what());
            if (!link.wait(link.timing().bind_retry_s) || !link.allowed()) {
                return std::nullopt;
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

void serve(RangeLink& link, const net::Socket& server, ReceivedMessages& received,
           BackgroundThreads& readers) {
    while (link.allowed()) {
        if (!received.reserve(kPlaceWaitS)) {
            continue;  // every place is taken
        }
        const auto ready =
            net::wait_readable(server, link.timing().accept_timeout_s, &link.stop_signal());
        if (ready != net::WaitResult::READY) {
            received.release();
            if (ready == net::WaitResult::STOPPED) return;
            continue;
        }
        std::shared_ptr<net::Accepted> accepted;
        try {
            accepted = std::make_shared<net::Accepted>(net::accept_connection(server));
        } catch (const std::exception& e) {
            console::line(e.what());
            received.release();
            continue;
        }
        if (!link.accepts_peer(accepted->peer_address, "command")) {
            received.release();  // the connection closes unread
            continue;
        }
        readers.run([&link, &received, accepted] {
            std::optional<std::string> text;
            try {
                text = receive_message(link, accepted->connection, accepted->peer_address);
            } catch (const std::exception& e) {
                console::line(e.what());  // the place must come free all the same
            }
            accepted->connection.close();
            if (text) {
                received.push({accepted->peer_address, std::move(*text)});
            } else {
                received.release();
            }
        });
    }
}

}  // namespace

void listener(RangeLink& link) {
    MainWindow& mw = link.mainwindow();
    mw.listener_running.store(true);
    // One listening socket for the listener's whole life: a master that connects at any moment
    // is taken, never reset by a socket that closes under it.
    if (std::optional<net::Socket> server = bind_command_port(link)) {
        ReceivedMessages received(kConnectionsAtOnce);
        std::thread handler([&link, &received] {
            while (const auto message = received.pop()) {
                carry_out(link, *message);
                received.release();
            }
        });
        {
            BackgroundThreads readers;
            serve(link, *server, received, readers);
            received.close();
            handler.join();
        }  // the readers end at the stop signal
    }
    mw.listener_running.store(false);
}

void broadcast_listener(RangeLink& link) {
    // One socket for the listener's life, so a datagram that arrives while the last one is
    // answered waits for its turn instead of being lost.
    net::Socket socket;
    try {
        socket = net::bind_udp(link.config().broadcast_port);
    } catch (const net::NetworkError& e) {
        console::line(e.what());  // the discovery listener ends; commands still work
        return;
    }
    while (link.allowed()) {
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
            console::line(without_control_characters(utf8_or_replacement(datagram.payload)));
            if (!link.accepts_peer(datagram.sender_address, "discovery")) {
                continue;
            }
            link.adopt_master(datagram.sender_address);
            respond_to_ping(link);
        } catch (const std::exception& e) {
            console::line(e.what());
        }
    }
}

}  // namespace halvik

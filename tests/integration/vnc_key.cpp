/*
 * Speaks just enough RFB over a TCP socket to press and release one key. press_vnc_key connects
 * and hands the socket to handshake_and_press, which goes strictly in protocol order: version,
 * security, initialisation, key events. Any short read or write ends the attempt with false, and
 * the socket is closed on both outcomes. press_vnc_key_in does the same from a thread moved into
 * another network namespace.
 */
#include "vnc_key.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

namespace halvik::testing {
namespace {

// TCP may deliver a message in pieces, so this loops until size bytes are in. A closed connection
// (0) and an error or receive timeout (-1) both give false.
bool read_exact(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t got = recv(fd, bytes, size, 0);
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool write_all(int fd, const void* data, std::size_t size) {
    // MSG_NOSIGNAL turns a write to a closed connection into a false result instead of a SIGPIPE
    // that would end the test program.
    return send(fd, data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

std::uint32_t big_endian(const std::uint8_t* b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           b[3];
}

bool handshake_and_press(int fd, unsigned keysym) {
    char version[12];
    if (!read_exact(fd, version, sizeof version)) return false;
    const bool v33 = std::string(version, 12) == "RFB 003.003\n";
    const char* reply = v33 ? "RFB 003.003\n" : "RFB 003.008\n";
    if (!write_all(fd, reply, 12)) return false;
    std::uint8_t word[4];
    // In 3.3 the server dictates the security type as one 32-bit word. In 3.8 it sends a counted
    // list, the client answers with one type, and a 32-bit result of 0 means accepted; a count of
    // 0 is a refusal.
    if (v33) {
        if (!read_exact(fd, word, 4) || big_endian(word) != 1) return false;  // 1: no security
    } else {
        std::uint8_t count = 0;
        if (!read_exact(fd, &count, 1) || count == 0) return false;
        std::vector<std::uint8_t> types(count);
        if (!read_exact(fd, types.data(), count)) return false;
        const std::uint8_t none = 1;
        if (!write_all(fd, &none, 1)) return false;
        if (!read_exact(fd, word, 4) || big_endian(word) != 0) return false;
    }
    const std::uint8_t shared = 1;
    if (!write_all(fd, &shared, 1)) return false;
    std::uint8_t init[24];  // width, height, pixel format, name length
    if (!read_exact(fd, init, sizeof init)) return false;
    // The name length sits after width (2), height (2) and pixel format (16), hence offset 20. The
    // name itself must be drained to complete the initialisation.
    std::vector<char> name(big_endian(init + 20));
    if (!name.empty() && !read_exact(fd, name.data(), name.size())) return false;
    for (std::uint8_t down : {std::uint8_t{1}, std::uint8_t{0}}) {
        // Key event: type 4, down flag, two padding bytes, then the keysym in network order.
        // 0xFF0D pressed goes out as 4 1 0 0 0 0 FF 0D.
        const std::array<std::uint8_t, 8> key{4,
                                              down,
                                              0,
                                              0,
                                              static_cast<std::uint8_t>(keysym >> 24),
                                              static_cast<std::uint8_t>(keysym >> 16),
                                              static_cast<std::uint8_t>(keysym >> 8),
                                              static_cast<std::uint8_t>(keysym)};
        if (!write_all(fd, key.data(), key.size())) return false;
    }
    // Give the server the moment to read the keys before the connection goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return true;
}

}  // namespace

bool press_vnc_key(const std::string& address, int port, unsigned keysym) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
    // Five seconds for each recv, not for the whole handshake, so a silent server cannot hang the
    // test.
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const bool pressed = connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0 &&
                         handshake_and_press(fd, keysym);
    close(fd);
    return pressed;
}

bool press_vnc_key_in(const std::string& network_namespace, const std::string& address, int port,
                      unsigned keysym) {
    bool pressed = false;
    // setns moves only the calling thread, so a short-lived one enters the namespace and the
    // test's own thread stays where it was. The join comes before the return, which keeps the
    // captured references valid.
    std::thread([&] {
        const int net = open(("/var/run/netns/" + network_namespace).c_str(), O_RDONLY | O_CLOEXEC);
        if (net < 0) return;
        const bool entered = setns(net, CLONE_NEWNET) == 0;
        close(net);
        if (entered) pressed = press_vnc_key(address, port, keysym);
    }).join();
    return pressed;
}

}  // namespace halvik::testing

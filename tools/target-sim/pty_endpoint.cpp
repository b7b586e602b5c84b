/*
 * Offers a pseudo-terminal that a station can open like a serial device. open() creates the pair
 * and, if wanted, a symbolic link to it; read_available() and write() then work on the master side
 * until close(). Opening again makes a new device, while the link keeps its name.
 */
#include "pty_endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace halvik::sim {
namespace {

// Raw mode turns off echo, line editing and newline translation, which would alter binary frames.
void make_raw(int fd) {
    termios settings{};
    if (tcgetattr(fd, &settings) == 0) {
        cfmakeraw(&settings);
        cfsetispeed(&settings, B115200);
        cfsetospeed(&settings, B115200);
        tcsetattr(fd, TCSANOW, &settings);
    }
}

[[noreturn]] void fail(const std::string& what) {
    throw PtyError(what + ": " + std::strerror(errno));
}

}  // namespace

PtyEndpoint::PtyEndpoint(std::string link_path) : link_path_(std::move(link_path)) {}

PtyEndpoint::~PtyEndpoint() {
    close();
}

void PtyEndpoint::open() {
    close();
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        fail("posix_openpt");
    }
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        ::close(master);
        fail("grantpt/unlockpt");
    }
    char name[256];
    if (ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        fail("ptsname");
    }
    make_raw(master);
    // Held open here so that the master does not report a hangup while no station is connected.
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        ::close(master);
        fail(std::string("open ") + name);
    }
    make_raw(slave);
    // A write to a full queue must return at once and not block the caller.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
    keep_alive_ = slave;
    device_path_ = name;
    if (!link_path_.empty()) {
        // symlink does not overwrite, but rename replaces an existing link in one step, so the
        // name never goes missing in between.
        const std::string temporary = link_path_ + ".new";
        ::unlink(temporary.c_str());
        if (::symlink(device_path_.c_str(), temporary.c_str()) != 0 ||
            std::rename(temporary.c_str(), link_path_.c_str()) != 0) {
            close();
            fail("symlink " + link_path_);
        }
    }
}

// Harmless to repeat: the descriptors are set to -1, and the link is removed only while a device
// is open.
void PtyEndpoint::close() {
    if (!link_path_.empty() && master_ >= 0) {
        ::unlink(link_path_.c_str());
    }
    if (keep_alive_ >= 0) {
        ::close(keep_alive_);
        keep_alive_ = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

std::string PtyEndpoint::station_path() const {
    return link_path_.empty() ? device_path_ : link_path_;
}

// An empty result covers no device, timeout and error alike. One call returns at most 4096 bytes;
// the rest waits for the next.
Bytes PtyEndpoint::read_available(int timeout_ms) {
    if (master_ < 0) {
        return {};
    }
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, timeout_ms) <= 0 || !(fd.revents & POLLIN)) {
        return {};
    }
    Bytes bytes(4096);
    const ssize_t n = ::read(master_, bytes.data(), bytes.size());
    if (n <= 0) {
        return {};
    }
    bytes.resize(static_cast<std::size_t>(n));
    return bytes;
}

void PtyEndpoint::write(const Bytes& bytes) {
    if (master_ < 0 || bytes.empty()) {
        return;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return;  // the queue is full or the station's end is gone: the bytes are lost
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace halvik::sim

#pragma once
// A range master that cannot be reached in time, for the tests of stopping and time-outs.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace halvik::testing {

// A master whose accept queue is full: a connection to it neither succeeds nor fails.
struct StuckMaster {
    StuckMaster() {
        listen_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(listen_fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::listen(listen_fd, 0);
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers.push_back(fd);
        }
    }
    ~StuckMaster() {
        for (int fd : fillers) ::close(fd);
        ::close(listen_fd);
    }
    // The IPv4 TCP sockets of this machine whose far end is this master's port (Linux).
    int connections_to_it() const {
        int n = 0;
        for (const char* table_path : {"/proc/net/tcp"}) {
            std::ifstream table(table_path);
            std::string line;
            std::getline(table, line);  // the heading
            while (std::getline(table, line)) {
                std::istringstream fields(line);
                std::string slot, local, remote;
                fields >> slot >> local >> remote;
                const auto colon = remote.find(':');
                if (colon != std::string::npos &&
                    std::stoi(remote.substr(colon + 1), nullptr, 16) == port)
                    ++n;
            }
        }
        return n;
    }
    int listen_fd = -1;
    int port = 0;
    std::vector<int> fillers;
};

}  // namespace halvik::testing

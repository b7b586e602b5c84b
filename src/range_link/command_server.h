#pragma once
// The command listener's sockets, on the event loop of the listener's thread: one listening
// socket for the listener's whole life, as many connections read at once as the received
// messages have places (the others wait, connected, until one comes free), and each message
// read within its caps and handed over complete.

#include <QObject>
#include <memory>

#include "range_link/received_messages.h"

namespace halvik {

class RangeLink;
class CommandPort;

class CommandServer {
  public:
    // Made on the listener's thread, whose event loop then serves it. Listens on the link's
    // command port; throws net::NetworkError when that fails.
    CommandServer(RangeLink& link, ReceivedMessages& received);
    ~CommandServer();
    CommandServer(const CommandServer&) = delete;
    CommandServer& operator=(const CommandServer&) = delete;

    // Any thread: a place came free, so a waiting connection is taken.
    void place_freed();

  private:
    friend class MessageReader;
    void take_connections();

    RangeLink& link_;
    ReceivedMessages& received_;
    // Owns the connections being read; first made, last gone.
    QObject readers_;
    std::unique_ptr<CommandPort> port_;
};

}  // namespace halvik

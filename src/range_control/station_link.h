#pragma once
// How the engine reaches the stations: one message on a connection of its own to a station's
// command port, and the discovery datagram that makes every station call in. The Qt Network
// implementation is qt_station_link.h; tests hand the engine a recording one.

#include <functional>
#include <string>

namespace halvik::range {

class StationLink {
  public:
    virtual ~StationLink() = default;
    // Called once, on the engine's thread: an empty error when the message went out.
    using Done = std::function<void(const std::string& error)>;
    virtual void send(const std::string& address, int port, const std::string& text, Done done) = 0;
    // One datagram to the discovery port.
    virtual void announce() = 0;
};

}  // namespace halvik::range

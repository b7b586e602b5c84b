#pragma once
// The engine's link to the stations on Qt Network: each command on a TCP connection of its
// own (connect, write, close; 20 s at most, as every connection of the station), and the
// discovery datagram to the stations' discovery port.

#include <QHostAddress>
#include <QUdpSocket>
#include <memory>

#include "range_control/station_link.h"

namespace halvik::range {

class QtStationLink : public StationLink {
  public:
    // The datagram goes to this address (the broadcast address of the range's network, or a
    // single station) and port.
    QtStationLink(QHostAddress discovery_address, int discovery_port, int timeout_ms = 20000);
    ~QtStationLink() override;

    void send(const std::string& address, int port, const std::string& text, Done done) override;
    void announce() override;

  private:
    QHostAddress discovery_address_;
    int discovery_port_;
    int timeout_ms_;
    std::unique_ptr<QUdpSocket> udp_;
};

}  // namespace halvik::range

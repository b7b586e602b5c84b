#pragma once
// The virtual target's end of a pseudo-terminal, in raw mode. The station opens the other end
// by its path, or by a fixed symlink that is re-pointed when the device comes back after
// vanishing (a new pseudo-terminal gets a new path).

#include <optional>
#include <stdexcept>
#include <string>

#include "core/serial_port.h"

namespace halvik::sim {

class PtyError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class PtyEndpoint {
  public:
    explicit PtyEndpoint(std::string link_path = {});
    ~PtyEndpoint();
    PtyEndpoint(const PtyEndpoint&) = delete;
    PtyEndpoint& operator=(const PtyEndpoint&) = delete;

    // Opens a new pseudo-terminal (and points the link at it); throws PtyError.
    void open();
    // Closes it: the station's end hangs up, and the link is removed.
    void close();
    bool is_open() const { return master_ >= 0; }

    // The name the station should open: the link when there is one, else the device.
    std::string station_path() const;
    const std::string& device_path() const { return device_path_; }

    // Waits up to timeout_ms for bytes from the station; returns what arrived (maybe nothing).
    Bytes read_available(int timeout_ms);
    // Writes all bytes at once; bytes the station's full input queue cannot take are lost.
    void write(const Bytes& bytes);

  private:
    std::string link_path_;
    std::string device_path_;
    int master_ = -1;
    int keep_alive_ = -1;  // our own handle on the station's end, so its closing is harmless
};

}  // namespace halvik::sim

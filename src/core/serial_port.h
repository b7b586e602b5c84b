#pragma once
// The serial-port seam: one open port to a target. Production uses QSerialPort through its
// blocking calls; unit tests use a scriptable fake; integration tests a pseudo-terminal.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvik {

using Bytes = std::vector<std::uint8_t>;

// The port reported an error, the device is gone, or a write timed out.
class SerialError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Opening failed because the user may not use the device (Linux: not in the dialout group).
class SerialPermissionError : public SerialError {
  public:
    using SerialError::SerialError;
};

class SerialPort {
  public:
    virtual ~SerialPort() = default;
    virtual std::string name() const = 0;
    virtual bool is_open() const = 0;
    // Bytes waiting in the input buffer (never blocks).
    virtual std::size_t bytes_waiting() = 0;
    // Reads up to max_bytes of what has arrived; returns at once.
    virtual Bytes read(std::size_t max_bytes) = 0;
    // One write per command, so a command and its parameter stay together.
    virtual void write(const Bytes& bytes) = 0;
    virtual void reset_input_buffer() = 0;
    virtual void reset_output_buffer() = 0;
    virtual void close() = 0;
    // Calls notice on the port's thread, from its event loop, after bytes have arrived; never
    // from inside a call on the port (a write may find bytes while it holds the write lock). A
    // port that cannot tell never calls it and leaves its bytes to the poll tick. An empty
    // function stops the notices.
    virtual void notify_arrivals(std::function<void()> notice) { (void)notice; }

    // Writes the command under the port's write lock; the listener thread sends the light
    // command through the port's owner, but the lock keeps any two writers apart.
    void send(const Bytes& bytes) {
        std::lock_guard lock(write_mutex_);
        write(bytes);
    }
    void send(const std::string& text) { send(Bytes(text.begin(), text.end())); }

  private:
    std::mutex write_mutex_;
};

// Link parameters of a target port: 115200 8N1, no flow control.
struct PortSettings {
    int baud_rate = 115200;
    double read_timeout_s = 0;
    double write_timeout_s = 2;
    bool library_defaults = false;  // the open-and-close test of port enumeration
};

// Opens ports by name (production: QSerialPort; tests: a fake or a pty).
class SerialPortFactory {
  public:
    virtual ~SerialPortFactory() = default;
    // Throws SerialError (or SerialPermissionError) when the port cannot be opened.
    virtual std::shared_ptr<SerialPort> open(const std::string& name,
                                             const PortSettings& settings) = 0;
};

}  // namespace halvik

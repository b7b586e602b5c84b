#pragma once
// A scriptable serial port for unit tests: feed bytes now or at a virtual time, read back every
// write (one entry per write call), inject an error on the next call, stall a write, drop the
// device and bring it back.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/serial_port.h"

namespace halvik::testing {

class VirtualClock;

class FakeSerialPort : public SerialPort {
  public:
    // With a clock, feed_at schedules bytes on it and a stalled write takes the write time-out.
    explicit FakeSerialPort(std::string name = "/dev/ttyFAKE0", VirtualClock* clock = nullptr);

    // --- SerialPort ---
    std::string name() const override { return name_; }
    bool is_open() const override { return open_; }
    std::size_t bytes_waiting() override;
    Bytes read(std::size_t max_bytes) override;
    void write(const Bytes& bytes) override;
    void reset_input_buffer() override;
    void reset_output_buffer() override { ++output_resets_; }
    void close() override { open_ = false; }
    // Fed bytes are reported as they arrive, like a port's readyRead, except bytes a responder
    // feeds from inside a write (a real port reports those from its event loop, later).
    void notify_arrivals(std::function<void()> notice) override { *notice_ = std::move(notice); }

    // --- scripting ---
    void feed(const Bytes& bytes);
    void feed(const std::string& text) { feed(Bytes(text.begin(), text.end())); }
    // Bytes arrive when the clock reaches at (needs the clock given at construction).
    void feed_at(double at, const Bytes& bytes);
    // Called with each write after it is recorded: a scripted target answering commands.
    void set_responder(std::function<void(FakeSerialPort&, const Bytes&)> responder) {
        responder_ = std::move(responder);
    }
    // The next call of that kind throws SerialError(message) once.
    void fail_next_read(std::string message = "read error") { fail_read_ = std::move(message); }
    void fail_next_write(std::string message = "write error") { fail_write_ = std::move(message); }
    void fail_next_bytes_waiting(std::string message = "device error") {
        fail_waiting_ = std::move(message);
    }
    // The next write is not delivered and throws SerialError as a write time-out; with a clock,
    // the time-out (write_timeout_s, default 2 s) passes first.
    void stall_next_write() { stall_write_ = true; }
    double write_timeout_s = 2;
    // The device is unplugged: every call throws SerialError until reopen().
    void unplug() { unplugged_ = true; }
    // Opens the port again (and plugs it back in); input received while closed is kept.
    void reopen() {
        unplugged_ = false;
        open_ = true;
    }

    // --- inspection ---
    const std::vector<Bytes>& writes() const { return writes_; }
    // The writes as text, one string per write.
    std::vector<std::string> written_text() const;
    void clear_writes() { writes_.clear(); }
    std::size_t pending_input() const { return input_.size(); }
    int input_resets() const { return input_resets_; }
    int output_resets() const { return output_resets_; }

  private:
    void check_usable(std::optional<std::string>& injected);

    std::string name_;
    VirtualClock* clock_;
    bool open_ = true;
    bool unplugged_ = false;
    bool stall_write_ = false;
    std::shared_ptr<bool> writing_ = std::make_shared<bool>(false);  // shared with deliveries
    std::optional<std::string> fail_read_, fail_write_, fail_waiting_;
    // Shared with scheduled deliveries so a port destroyed before its time is not touched.
    std::shared_ptr<std::deque<std::uint8_t>> inbox_;
    std::deque<std::uint8_t>& input_;
    std::vector<Bytes> writes_;
    std::function<void(FakeSerialPort&, const Bytes&)> responder_;
    std::shared_ptr<std::function<void()>> notice_ = std::make_shared<std::function<void()>>();
    int input_resets_ = 0;
    int output_resets_ = 0;
};

// Hands out the fake ports added to it by name and records every open.
class FakeSerialPortFactory : public SerialPortFactory {
  public:
    explicit FakeSerialPortFactory(VirtualClock* clock = nullptr) : clock_(clock) {}

    // Adds (or returns the existing) port of that name.
    std::shared_ptr<FakeSerialPort> add(const std::string& name);
    // Opening that name throws SerialError (or SerialPermissionError) until cleared.
    void refuse(const std::string& name, bool permission = false) { refused_[name] = permission; }
    void allow(const std::string& name) { refused_.erase(name); }

    std::shared_ptr<SerialPort> open(const std::string& name,
                                     const PortSettings& settings) override;

    struct OpenCall {
        std::string name;
        PortSettings settings;
    };
    const std::vector<OpenCall>& opens() const { return opens_; }

  private:
    VirtualClock* clock_;
    std::map<std::string, std::shared_ptr<FakeSerialPort>> ports_;
    std::map<std::string, bool> refused_;
    std::vector<OpenCall> opens_;
};

}  // namespace halvik::testing

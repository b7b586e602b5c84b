/*
 * Plays a serial port in memory: input sits in a shared deque that feed and feed_at fill and read
 * drains, while writes are recorded and handed to an optional responder. Reading, writing and
 * counting first pass check_usable, which throws for an unplugged or closed port or an injected
 * error. The factory must be given a port through add before open can return it.
 */
#include "support/fake_serial_port.h"

#include <algorithm>
#include <utility>

#include "support/virtual_clock.h"

namespace halvik::testing {

// input_ refers into inbox_, so inbox_ must stay declared before it in the class.
FakeSerialPort::FakeSerialPort(std::string name, VirtualClock* clock)
    : name_(std::move(name)),
      clock_(clock),
      inbox_(std::make_shared<std::deque<std::uint8_t>>()),
      input_(*inbox_) {}

void FakeSerialPort::check_usable(std::optional<std::string>& injected) {
    if (unplugged_) throw SerialError("device disconnected");
    if (!open_) throw SerialError("port not open");
    // Tested last, so an injected error outlasts an unplugged or closed spell; it is cleared
    // before the throw so that it fires once.
    if (injected) {
        std::string message = std::move(*injected);
        injected.reset();
        throw SerialError(message);
    }
}

std::size_t FakeSerialPort::bytes_waiting() {
    check_usable(fail_waiting_);
    return input_.size();
}

Bytes FakeSerialPort::read(std::size_t max_bytes) {
    check_usable(fail_read_);
    // Never waits: with 5 bytes queued, read(3) takes 3 and leaves 2, and an empty queue gives an
    // empty result.
    const std::size_t n = std::min(max_bytes, input_.size());
    Bytes out(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

void FakeSerialPort::write(const Bytes& bytes) {
    check_usable(fail_write_);
    *writing_ = true;
    // Clears the flag on every way out, including a throw from the stall or the responder.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{*writing_};
    if (stall_write_) {
        stall_write_ = false;
        if (clock_ != nullptr) clock_->pause(write_timeout_s);
        throw SerialError("write timed out");
    }
    writes_.push_back(bytes);
    if (responder_) responder_(*this, bytes);
}

void FakeSerialPort::reset_input_buffer() {
    ++input_resets_;
    input_.clear();
}

void FakeSerialPort::feed(const Bytes& bytes) {
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    // Calls a copy, so the notice may replace itself through notify_arrivals while it runs.
    if (const auto notice = *notice_; notice && !*writing_) notice();
}

void FakeSerialPort::feed_at(double at, const Bytes& bytes) {
    if (clock_ == nullptr) {
        feed(bytes);
        return;
    }
    std::weak_ptr<std::deque<std::uint8_t>> inbox = inbox_;
    std::weak_ptr<std::function<void()>> notice = notice_;
    std::weak_ptr<bool> writing = writing_;
    clock_->schedule(at, [inbox, notice, writing, bytes] {
        if (auto box = inbox.lock()) box->insert(box->end(), bytes.begin(), bytes.end());
        const auto told = notice.lock();
        const auto in_write = writing.lock();
        if (told && *told && in_write && !*in_write) (*told)();
    });
}

std::vector<std::string> FakeSerialPort::written_text() const {
    std::vector<std::string> out;
    out.reserve(writes_.size());
    for (const auto& w : writes_) out.emplace_back(w.begin(), w.end());
    return out;
}

std::shared_ptr<FakeSerialPort> FakeSerialPortFactory::add(const std::string& name) {
    auto& port = ports_[name];
    if (!port) port = std::make_shared<FakeSerialPort>(name, clock_);
    return port;
}

std::shared_ptr<SerialPort> FakeSerialPortFactory::open(const std::string& name,
                                                        const PortSettings& settings) {
    // Recorded before any check, so refused and unknown names show up in opens() too.
    opens_.push_back({name, settings});
    if (auto refused = refused_.find(name); refused != refused_.end()) {
        if (refused->second) throw SerialPermissionError("permission denied: " + name);
        throw SerialError("cannot open " + name);
    }
    auto found = ports_.find(name);
    if (found == ports_.end()) throw SerialError("no such port: " + name);
    found->second->reopen();
    return found->second;
}

}  // namespace halvik::testing

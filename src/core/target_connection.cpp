/*
 * Keeps the target ports in slots, with slot 0 as the main target, and moves the arrival callback
 * along when that slot's port is replaced. Dropping a handle leaves an empty slot, so lookups must
 * allow for null, while forgetting a port removes the slot itself.
 */
#include "core/target_connection.h"

#include <algorithm>
#include <utility>

namespace halvik {

SerialPort* TargetConnection::port(std::size_t index) const {
    return index < ser_.size() ? ser_[index].get() : nullptr;
}

std::shared_ptr<SerialPort> TargetConnection::shared_port(std::size_t index) const {
    return index < ser_.size() ? ser_[index] : nullptr;
}

SerialPort& TargetConnection::port_at(std::size_t index) const {
    return *ser_.at(index);
}

// Returns shared ownership, so the port stays alive for the caller even if the slot is emptied
// meanwhile.
std::shared_ptr<SerialPort> TargetConnection::required_port() const {
    auto port = shared_port();
    if (!port) throw SerialError("no target port is open");
    return port;
}

void TargetConnection::attach(std::shared_ptr<SerialPort> port, std::string name) {
    attach(std::move(port));
    port_name_ = std::move(name);
}

void TargetConnection::attach(std::shared_ptr<SerialPort> port) {
    // The replaced handle may live on in a caller: it must not call in any more.
    if (!ser_.empty() && ser_[0] && ser_[0] != port) ser_[0]->notify_arrivals({});
    // Must come before the moves below, which leave port empty.
    if (port && arrival_notice_) port->notify_arrivals(arrival_notice_);
    if (ser_.empty()) {
        ser_.push_back(std::move(port));
    } else {
        ser_[0] = std::move(port);
    }
}

void TargetConnection::notify_arrivals(std::function<void()> notice) {
    arrival_notice_ = std::move(notice);
    if (SerialPort* current = port()) current->notify_arrivals(arrival_notice_);
}

void TargetConnection::add_port(std::shared_ptr<SerialPort> port) {
    ser_.push_back(std::move(port));
}

void TargetConnection::detach() {
    if (!ser_.empty()) ser_[0].reset();
}

void TargetConnection::forget(const std::shared_ptr<SerialPort>& port) {
    // Later ports move down one index when an earlier slot is erased.
    std::erase(ser_, port);
    if (ser_.empty()) connection_status = false;
}

void TargetConnection::use_calibration(const CalibrationRecord& cal) {
    cal_ = cal;
    // Replaces the whole list with one entry, so only index 0 has a calibration afterwards.
    cal_data_ = {cal};
}

}  // namespace halvik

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
    if (ser_.empty()) {
        ser_.push_back(std::move(port));
    } else {
        ser_[0] = std::move(port);
    }
}

void TargetConnection::add_port(std::shared_ptr<SerialPort> port) {
    ser_.push_back(std::move(port));
}

void TargetConnection::detach() {
    if (!ser_.empty()) ser_[0].reset();
}

void TargetConnection::forget(const std::shared_ptr<SerialPort>& port) {
    std::erase(ser_, port);
    if (ser_.empty()) connection_status = false;
}

void TargetConnection::use_calibration(const CalibrationRecord& cal) {
    cal_ = cal;
    cal_data_ = {cal};
}

}  // namespace halvik

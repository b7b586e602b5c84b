#pragma once
// The production serial port: QSerialPort used through its blocking calls, so the station can
// count waiting bytes without an event loop. A port belongs to the thread that opened it.

#include <memory>
#include <string>

#include "core/serial_port.h"

class QSerialPort;

namespace halvik {

class QtSerialPort : public SerialPort {
  public:
    // Opens the port; throws SerialPermissionError or SerialError when that fails.
    QtSerialPort(const std::string& name, const PortSettings& settings);
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    std::string name() const override { return name_; }
    bool is_open() const override;
    std::size_t bytes_waiting() override;
    Bytes read(std::size_t max_bytes) override;
    void write(const Bytes& bytes) override;
    void reset_input_buffer() override;
    void reset_output_buffer() override;
    void close() override;
    void notify_arrivals(std::function<void()> notice) override;

  private:
    void require_open() const;
    // Pulls what the driver holds into the port's buffer without blocking.
    void poll_driver();
    // Throws SerialError for any error but a time-out, which only means "nothing arrived".
    void check(const char* operation);

    std::string name_;
    int write_timeout_ms_;
    std::unique_ptr<QSerialPort> port_;
    std::function<void()> arrival_notice_;
};

class QtSerialPortFactory : public SerialPortFactory {
  public:
    std::shared_ptr<SerialPort> open(const std::string& name,
                                     const PortSettings& settings) override;
};

}  // namespace halvik

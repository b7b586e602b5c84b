/*
 * Drives QSerialPort through blocking calls, so reading and writing work without a running event
 * loop. Reads first pull the driver's bytes into Qt's buffer with a zero-length wait; writes block
 * until the bytes are out or the time-out passes. Reads, writes and buffer resets first require an
 * open port, and afterwards turn any error QSerialPort has recorded into an exception. Only the
 * arrival notice depends on the event loop, through its queued connection.
 */
#include "target_link/qt_serial_port.h"

#include <QSerialPort>
#include <QString>

#include "core/console.h"
#include "target_link/serial_ports.h"

namespace halvik {

// The time-out is kept in whole milliseconds: 2 s becomes 2000, and fractions of a millisecond are
// cut off.
QtSerialPort::QtSerialPort(const std::string& name, const PortSettings& settings)
    : name_(name),
      write_timeout_ms_(static_cast<int>(settings.write_timeout_s * 1000)),
      port_(std::make_unique<QSerialPort>()) {
    port_->setPortName(QString::fromStdString(name));
    if (!settings.library_defaults) {
        port_->setBaudRate(settings.baud_rate);
        port_->setDataBits(QSerialPort::Data8);
        port_->setParity(QSerialPort::NoParity);
        port_->setStopBits(QSerialPort::OneStop);
        port_->setFlowControl(QSerialPort::NoFlowControl);
    }
    // Queued: the port signals arrivals from inside its own blocking calls too, where the
    // intake must not start (a write holds the write lock).
    QObject::connect(
        port_.get(), &QSerialPort::readyRead, port_.get(),
        [this] {
            // A copy: the notice may replace itself (the port is swapped during the intake).
            if (const auto notice = arrival_notice_) notice();
        },
        Qt::QueuedConnection);
    // Settings made before this call take effect as the port opens. If opening fails, the
    // constructor throws and no half-open object remains.
    if (!port_->open(QIODevice::ReadWrite)) {
        const std::string reason = port_->errorString().toStdString();
        if (port_->error() == QSerialPort::PermissionError) {
            console::line(permission_hint(name));
            throw SerialPermissionError("cannot open " + name + ": " + reason);
        }
        throw SerialError("cannot open " + name + ": " + reason);
    }
}

// Defined here because the header only forward-declares QSerialPort, and unique_ptr needs the full
// type to delete it.
QtSerialPort::~QtSerialPort() = default;

bool QtSerialPort::is_open() const {
    return port_->isOpen();
}

void QtSerialPort::require_open() const {
    if (!port_->isOpen()) {
        throw SerialError(name_ + " is not open");
    }
}

// The text is copied before clearError, which would reset it. Clearing keeps an old error from
// being blamed on the next operation.
void QtSerialPort::check(const char* operation) {
    const auto error = port_->error();
    if (error == QSerialPort::NoError) {
        return;
    }
    if (error == QSerialPort::TimeoutError) {
        port_->clearError();
        return;
    }
    const std::string reason = port_->errorString().toStdString();
    port_->clearError();
    throw SerialError(name_ + ": " + operation + " failed: " + reason);
}

void QtSerialPort::poll_driver() {
    require_open();
    // The result is ignored: when nothing has arrived this ends in a time-out, which check drops.
    port_->waitForReadyRead(0);
    check("read");
}

std::size_t QtSerialPort::bytes_waiting() {
    poll_driver();
    return static_cast<std::size_t>(port_->bytesAvailable());
}

// Returns what is there, up to max_bytes, and possibly nothing; it does not wait for more.
Bytes QtSerialPort::read(std::size_t max_bytes) {
    poll_driver();
    const QByteArray data = port_->read(static_cast<qint64>(max_bytes));
    check("read");
    return Bytes(data.begin(), data.end());
}

void QtSerialPort::write(const Bytes& bytes) {
    require_open();
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qsizetype>(bytes.size()));
    if (port_->write(data) != data.size()) {
        check("write");
        throw SerialError(name_ + ": write failed");
    }
    // The wait also returns false when nothing is left to send, so only bytes still queued count
    // as a failure. check clears a time-out without throwing, which is why the next line must
    // throw itself.
    if (!port_->waitForBytesWritten(write_timeout_ms_) && port_->bytesToWrite() > 0) {
        check("write");
        throw SerialError(name_ + ": write timed out");
    }
    check("write");
}

void QtSerialPort::reset_input_buffer() {
    require_open();
    port_->clear(QSerialPort::Input);
    check("emptying the input buffer");
}

void QtSerialPort::reset_output_buffer() {
    require_open();
    port_->clear(QSerialPort::Output);
    check("emptying the output buffer");
}

// Replaces the earlier notice; an empty function turns notices off.
void QtSerialPort::notify_arrivals(std::function<void()> notice) {
    arrival_notice_ = std::move(notice);
}

// May be called again on a closed port. Later reads and writes then throw through require_open.
void QtSerialPort::close() {
    if (port_->isOpen()) {
        port_->close();
    }
    port_->clearError();
}

std::shared_ptr<SerialPort> QtSerialPortFactory::open(const std::string& name,
                                                      const PortSettings& settings) {
    return std::make_shared<QtSerialPort>(name, settings);
}

}  // namespace halvik

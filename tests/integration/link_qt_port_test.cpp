// The production port and clock on a bare pseudo-terminal: reads never block, emptying the
// input drops what waits, a write the device does not take ends in a serial error after the
// write time-out, and a pause keeps the event loop running.

#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>

#include "pty_endpoint.h"
#include "support/console_capture.h"
#include "support/eventually.h"
#include "target_link/qt_clock.h"
#include "target_link/qt_serial_port.h"

namespace halvik::testing {
namespace {

// Tests that need a device open a PtyEndpoint as the far side of the line and hand its path to a
// QtSerialPortFactory, so bytes written at one end come out at the other. The endpoint has to be
// open before its path is used. Arrival takes time, so received data is awaited with eventually
// before it is checked, while failures are expected as exceptions from open or send. The pause
// test needs no port, only a QtClock and a Qt timer.
TEST(QtPortOnPty, reads_return_at_once_with_what_has_arrived) {
    sim::PtyEndpoint device;
    device.open();
    QtSerialPortFactory factory;
    auto port = factory.open(device.device_path(), PortSettings{});

    EXPECT_EQ(port->bytes_waiting(), 0u);
    EXPECT_TRUE(port->read(10).empty());
    device.write(Bytes{1, 2, 3});
    EXPECT_TRUE(eventually([&] { return port->bytes_waiting() >= 3; }));
    EXPECT_EQ(port->read(10), (Bytes{1, 2, 3}));

    device.write(Bytes{4, 5});
    EXPECT_TRUE(eventually([&] { return port->bytes_waiting() >= 2; }));
    // Both bytes must have arrived before the reset; a byte still on its way would come in
    // afterwards and spoil the zero below.
    port->reset_input_buffer();
    EXPECT_EQ(port->bytes_waiting(), 0u);

    port->send(Bytes{'q'});
    Bytes echoed;
    EXPECT_TRUE(eventually([&] { return !(echoed = device.read_available(10)).empty(); }));
    EXPECT_EQ(echoed, Bytes{'q'});
}

TEST(QtPortOnPty, a_write_the_device_never_takes_times_out_as_a_serial_error) {
    sim::PtyEndpoint device;  // nobody reads its end
    device.open();
    PortSettings settings;
    settings.write_timeout_s = 0.2;
    QtSerialPortFactory factory;
    auto port = factory.open(device.device_path(), settings);

    // The pseudo-terminal buffers some bytes, so the first sends may succeed. The loop offers up
    // to 256 * 4096 bytes = 1 MiB, enough to fill the buffer and make a send wait out its 0.2 s.
    const Bytes block(4096, 'x');
    EXPECT_THROW(
        {
            for (int i = 0; i < 256; ++i) {
                port->send(block);
            }
        },
        SerialError);
}

TEST(QtPortOnPty, a_missing_device_cannot_be_opened) {
    QtSerialPortFactory factory;
    try {
        factory.open("/dev/ttyHALVIKNONE", PortSettings{});
        ADD_FAILURE() << "opened a device that does not exist";
    } catch (const SerialPermissionError&) {
        ADD_FAILURE() << "a missing device is not a permission problem";
    } catch (const SerialError& e) {
        EXPECT_NE(std::string(e.what()).find("/dev/ttyHALVIKNONE"), std::string::npos);
    }
}

TEST(QtPortOnPty, a_port_already_in_use_is_a_permission_problem_named_on_the_console) {
    sim::PtyEndpoint device;
    device.open();
    QtSerialPortFactory factory;
    // Held until the test ends, so the second open finds the device in use.
    auto first = factory.open(device.device_path(), PortSettings{});
    ConsoleCapture console;
    EXPECT_THROW(factory.open(device.device_path(), PortSettings{}), SerialPermissionError);
    EXPECT_TRUE(console.contains("No permission to open " + device.device_path()));
    EXPECT_TRUE(console.contains("dialout group"));
}

TEST(QtClockPause, queued_events_run_while_the_station_waits) {
    QtClock clock;
    bool fired = false;
    // Due after 10 ms, well inside the 100 ms pause. A pause that merely slept would leave fired
    // false.
    QTimer::singleShot(10, [&] { fired = true; });
    const double start = clock.now();
    clock.pause(0.1);
    EXPECT_TRUE(fired);
    EXPECT_GE(clock.now() - start, 0.09);
    EXPECT_LT(clock.now() - start, 1.0);
}

}  // namespace
}  // namespace halvik::testing

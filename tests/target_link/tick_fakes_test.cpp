// The test doubles the tick tests stand on: scheduled bytes arrive with virtual time, injected
// errors fire once, a stalled write costs the write time-out.

#include <gtest/gtest.h>

#include "support/fake_serial_port.h"
#include "support/virtual_clock.h"

namespace halvik::testing {
namespace {

TEST(TickFakes, scheduled_bytes_arrive_when_the_clock_reaches_their_time) {
    VirtualClock clock(0);
    FakeSerialPort port("/dev/ttyX", &clock);
    port.feed_at(1.0, Bytes{1, 2, 3});
    clock.pause(0.5);
    EXPECT_EQ(port.bytes_waiting(), 0u);
    // Two halves add up to exactly 1.0, so this also checks that bytes due at the current time
    // have already arrived.
    clock.pause(0.5);
    EXPECT_EQ(port.bytes_waiting(), 3u);
    EXPECT_EQ(port.read(2), (Bytes{1, 2}));
    // Asking for more than is waiting returns what is there, here the one byte left of three.
    EXPECT_EQ(port.read(10), (Bytes{3}));
}

TEST(TickFakes, injected_errors_fire_once_and_unplug_lasts_until_reopen) {
    VirtualClock clock(0);
    FakeSerialPort port("/dev/ttyX", &clock);
    port.fail_next_bytes_waiting();
    EXPECT_THROW(port.bytes_waiting(), SerialError);
    EXPECT_NO_THROW(port.bytes_waiting());
    port.stall_next_write();
    EXPECT_THROW(port.send("e"), SerialError);
    // The stalled write moves the clock by the 2 s time-out and is not recorded, so the single "e"
    // below is the second send.
    EXPECT_DOUBLE_EQ(clock.now(), 2.0);
    port.send("e");
    EXPECT_EQ(port.written_text(), std::vector<std::string>{"e"});
    port.unplug();
    EXPECT_THROW(port.read(1), SerialError);
    port.reopen();
    EXPECT_NO_THROW(port.read(1));
}

TEST(TickFakes, factory_opens_known_ports_and_refuses_others) {
    FakeSerialPortFactory factory;
    auto port = factory.add("/dev/ttyUSB0");
    // Closed first, so that is_open() below can only be the work of the factory's open.
    port->close();
    auto opened = factory.open("/dev/ttyUSB0", PortSettings{});
    EXPECT_TRUE(opened->is_open());
    EXPECT_THROW(factory.open("/dev/ttyUSB9", PortSettings{}), SerialError);
    factory.refuse("/dev/ttyUSB0", true);
    EXPECT_THROW(factory.open("/dev/ttyUSB0", PortSettings{}), SerialPermissionError);
    // Failed opens are recorded too: one success, one unknown name and one refusal make three.
    EXPECT_EQ(factory.opens().size(), 3u);
}

}  // namespace
}  // namespace halvik::testing

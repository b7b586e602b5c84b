// Reopening the port after a serial error.

#include "tick_fixture.h"

namespace halvik::testing {
namespace {

using Reconnect = TickFixture;

TEST_F(Reconnect, without_calibration_the_whole_connection_procedure_runs) {
    // Calibration alone decides the path: the target still has a port and a good status, yet
    // reconnect hands over to the procedure and opens nothing itself.
    mw.settings.calibrated = false;
    reconnect(tick);
    EXPECT_EQ(events, Events{"open_serial"});
    EXPECT_TRUE(factory.opens().empty());
}

TEST_F(Reconnect, reopens_port_name_with_the_link_parameters_in_place_of_the_old_handle) {
    // A handle separate from the factory's port, so the test can tell the closed old one from its
    // replacement.
    auto old = std::make_shared<FakeSerialPort>("/dev/ttyUSB0");
    mw.target.attach(old);
    mw.target.connection_slip_counter = 7;
    mw.target.connection_status = false;
    reconnect(tick);
    ASSERT_EQ(factory.opens().size(), 1u);
    const auto& call = factory.opens()[0];
    EXPECT_EQ(call.name, "/dev/ttyUSB0");
    EXPECT_EQ(call.settings.baud_rate, 115200);
    EXPECT_EQ(call.settings.read_timeout_s, 0);
    EXPECT_EQ(call.settings.write_timeout_s, 2);
    EXPECT_FALSE(call.settings.library_defaults);
    EXPECT_FALSE(old->is_open());
    // The new handle takes the old one's place; it is not added beside it.
    ASSERT_EQ(mw.target.port_count(), 1u);
    EXPECT_EQ(mw.target.shared_port(), port);
    EXPECT_TRUE(mw.target.connection_status);
    EXPECT_EQ(mw.target.connection_slip_counter, 0);
    EXPECT_EQ(view.info, "Connected green");
    // Calibration, version, light and threshold are not sent again.
    EXPECT_TRUE(port->writes().empty());
}

TEST_F(Reconnect, failed_reopen_leaves_no_closed_handle_and_is_told_once_per_loss) {
    open_window();
    auto old = std::make_shared<FakeSerialPort>("/dev/ttyUSB0");
    mw.target.attach(old);
    // A count of 1 marks the first attempt after a loss, the one that is told. The 12 further down
    // stands for a later attempt.
    mw.target.connection_slip_counter = 1;
    mw.target.connection_status = false;
    factory.refuse("/dev/ttyUSB0");
    reconnect(tick);
    // reconnect leaves the count as it is when it fails; raising it is up to the caller.
    EXPECT_EQ(mw.target.connection_slip_counter, 1);
    EXPECT_FALSE(mw.target.connection_status);
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(view.info, "");
    // Keys that talk to the target see none, instead of a closed port that throws.
    ASSERT_EQ(mw.target.port_count(), 1u);
    // The target's entry stays but holds no port, so code using shared_port() has to check for
    // null.
    EXPECT_EQ(mw.target.shared_port(), nullptr);
    EXPECT_FALSE(old->is_open());
    EXPECT_EQ(console.count("reconnect failed"), 1);
    mw.target.connection_slip_counter = 12;
    reconnect(tick);
    EXPECT_EQ(console.count("reconnect failed"), 1);  // later attempts are silent
}

}  // namespace
}  // namespace halvik::testing

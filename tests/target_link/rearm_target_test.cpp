// Telling a reconnected target again what the open shooting window set.

#include <optional>

#include "protocol/commands.h"
#include "target_link/rearm_target.h"
#include "tick_fixture.h"

namespace halvik::testing {
namespace {

using RearmTarget = TickFixture;

// Each row sets what the station remembers of the target and compares the complete list of writes,
// so both content and order count: window open first, then light, then threshold. Rows with
// versions 5 and 6 pin the boundary, and the version 6 row also shows that a remembered 0 is a
// value to send, unlike -1.
TEST_F(RearmTarget, sends_what_the_window_set_as_far_as_the_target_takes_it) {
    const struct {
        const char* what;
        std::uint16_t version;
        int light;      // what the station last sent; -1 none
        int threshold;  // -1 none
        int brightness;
        std::vector<Bytes> writes;
    } cases[] = {
        {"light and threshold as last sent",
         20,
         120,
         30,
         50,
         {window_open_command(), light_command(120), detection_threshold_command(30)}},
        {"no threshold below version 6",
         5,
         120,
         30,
         50,
         {window_open_command(), light_command(120)}},
        {"version 6 takes the threshold",
         6,
         0,
         0,
         50,
         {window_open_command(), light_command(0), detection_threshold_command(0)}},
        {"no threshold was ever sent",
         20,
         120,
         -1,
         50,
         {window_open_command(), light_command(120)}},
        {"no light yet: the settings, within a byte",
         20,
         -1,
         -1,
         300,
         {window_open_command(), light_command(255)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The port keeps its writes across rows, so without this the next comparison would also
        // see the previous row's bytes.
        port->clear_writes();
        open_window();
        mw.target.fw_version = c.version;
        mw.target.target_light = c.light;
        mw.target.target_threshold = c.threshold;
        // Counts only in the row whose light is -1, where a brightness of 300 goes out as 255. In
        // the other rows the 50 must not appear in the writes.
        mw.settings.brightness = c.brightness;

        rearm_target(mw);

        EXPECT_EQ(port->writes(), c.writes);
        EXPECT_TRUE(console.contains("Target re-armed"));
    }
}

TEST_F(RearmTarget, nothing_is_sent_without_a_window_or_a_port) {
    mw.target.target_light = 120;
    mw.target.target_threshold = 30;
    mw.target.fw_version = 20;
    rearm_target(mw);  // the main window: nothing to arm
    EXPECT_TRUE(port->writes().empty());

    open_window();
    // The target forgets its port, but the fixture still holds it, so the writes can be checked
    // afterwards.
    mw.target.clear_ports();
    rearm_target(mw);  // no port (must not throw)
    EXPECT_TRUE(port->writes().empty());
    EXPECT_FALSE(console.contains("Target re-armed"));
}

TEST_F(RearmTarget, a_failed_write_is_told_and_does_not_escape) {
    open_window();
    // Hits the first write of the sequence. One failed write is enough to keep the success line
    // off the console.
    port->fail_next_write("device gone");
    EXPECT_NO_THROW(rearm_target(mw));
    EXPECT_TRUE(console.contains("Re-arming the target failed: device gone"));
    EXPECT_FALSE(console.contains("Target re-armed"));
}

// The reconnect itself re-arms only with a window open.
TEST_F(RearmTarget, a_reconnect_rearms_only_with_a_window_open) {
    for (const bool window_open : {false, true}) {
        SCOPED_TRACE(window_open);
        mw.practise_window = nullptr;
        if (window_open) open_window();
        port->clear_writes();
        mw.target.connection_status = false;
        // A remembered light makes the pass without a window meaningful: there is something to
        // send, and still nothing may be written.
        mw.target.target_light = 80;
        reconnect(tick);
        ASSERT_TRUE(mw.target.connection_status);
        const std::vector<Bytes> expected =
            window_open ? std::vector<Bytes>{window_open_command(), light_command(80)}
                        : std::vector<Bytes>{};
        EXPECT_EQ(port->writes(), expected);
    }
}

}  // namespace
}  // namespace halvik::testing

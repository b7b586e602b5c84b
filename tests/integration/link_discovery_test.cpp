// Finding the virtual target on a pseudo-terminal: from the last-port file, by search over an
// injected port list, the version and calibration reads, the fallback of an implausible
// calibration, and reopening a target that vanished and came back under the same name.

#include <gtest/gtest.h>

#include "link_fixture.h"
#include "protocol/calibration_block.h"
#include "protocol/commands.h"
#include "target_link/calibration_exchange.h"
#include "target_link/calibration_file.h"
#include "target_link/last_port_file.h"
#include "target_link/port_discovery.h"
#include "target_link/reconnect.h"
#include "target_link/tick_connection.h"
#include "target_link/tick_context.h"

namespace halvik::testing {
namespace {

using LinkDiscovery = LinkOnPty;

TEST_F(LinkDiscovery, last_port_is_probed_then_version_and_calibration_are_read) {
    auto target = make_target("target");
    CalibrationRecord stored;
    stored.M1x = -101.37;
    stored.v = 341.5;
    stored.offset_13 = 0.25;
    target->with([&](sim::FirmwareModel& m) {
        m.firmware_version = 1500;
        m.store_calibration(stored);
    });
    write_last_port(dir.data_dir(), target->path());
    mw.settings.brightness = 99;

    try_open_serial(link);

    EXPECT_EQ(list_calls, 0);
    ASSERT_EQ(mw.target.port_count(), 1u);
    EXPECT_TRUE(mw.target.connection_status);
    EXPECT_EQ(mw.target.port_name(), target->path());
    EXPECT_EQ(mw.target.fw_version, 1500);
    EXPECT_EQ(mw.target.f, kSlowTimerRate);
    EXPECT_EQ(mw.target.model_label, "Halvik Vireo");
    EXPECT_EQ(mw.target.cal_data(), std::vector<CalibrationRecord>{stored});
    EXPECT_EQ(read_calibration_file(dir.data_dir() / "lastcal.cal"), stored);
    EXPECT_EQ(target->received(), (std::vector<std::string>{"e", "q", "e", "b 99", "g", "c"}));
}

// The waits for the probe's answer, the version and the calibration end when the reply has
// come; a target that answers late still gets the whole waits. The clock runs ten times
// faster than nominal, so a delay of 0.1 s is 1 s of the protocol's time.
TEST_F(LinkDiscovery, a_prompt_target_connects_at_once_and_a_late_one_within_the_waits) {
    const struct {
        const char* what;
        double answer_delay_s;
        double nominal_low, nominal_high;
    } cases[] = {
        // The 5 s of pauses that wait for no reply, and three short reads (a loaded machine
        // may stretch them; the full waits would take 11 s).
        {"answers at once", 0, 5.0, 7.0},
        // Each of the three replies 1 s late, inside its 2 s wait.
        {"answers late", 0.1, 5.0 + 3 * 1.0, 5.0 + 3 * 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto target = make_target("target");
        target->with([&](sim::FirmwareModel& m) {
            m.firmware_version = 1500;
            m.failures.answer_delay_s = c.answer_delay_s;
        });
        write_last_port(dir.data_dir(), target->path());
        mw.settings.calibrated = false;
        mw.target.fw_version = 0;
        clock.nominal_total = 0;

        open_serial(link);

        EXPECT_TRUE(mw.target.connection_status);
        EXPECT_EQ(mw.target.fw_version, 1500);
        EXPECT_TRUE(mw.settings.calibrated);
        EXPECT_EQ(target->received(), (std::vector<std::string>{"e", "q", "e", "b 120", "g", "c"}));
        EXPECT_GE(clock.nominal_total, c.nominal_low);
        EXPECT_LE(clock.nominal_total, c.nominal_high);
        close_target_ports(mw);
    }
}

// A target that still has a window open from an earlier run sends a frame every second or
// faster; its frames around the replies must not hide it, spoil its version or pass for an
// implausible calibration, which would overwrite the target's own with the defaults. The
// pauses here run ten times faster than nominal, so the target's times are a tenth of the
// real ones. Frames land on a reply often enough (an acknowledge releases the next frame at
// once, and its resend comes a second later, when the next query goes out) that a few
// connections each show the reads hold.
TEST_F(LinkDiscovery, a_busy_target_is_connected_with_its_version_and_calibration) {
    CalibrationRecord stored;
    stored.M1x = -101.37;
    stored.M3y = 116.5;
    stored.v = 341.5;
    stored.offset_13 = 0.25;
    for (const double frame_every_s : {1.0, 0.3}) {
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE(::testing::Message()
                         << "a frame every " << frame_every_s << " s, run " << run);
            auto target = make_target("busy");
            target->with([&](sim::FirmwareModel& m) {
                m.firmware_version = 1500;
                m.store_calibration(stored);
                m.resend_after_s = 0.1;
                m.receive(Bytes{'x'}, 0);
                m.set_auto_interval(frame_every_s / 10, 0);
            });
            write_last_port(dir.data_dir(), target->path());
            mw.settings.calibrated = false;
            mw.target.fw_version = 0;
            // Frames are flowing: sent, and sent again for want of an acknowledge.
            ASSERT_TRUE(eventually([&] {
                return target->with([](sim::FirmwareModel& m) { return m.resends >= 2; });
            }));

            try_open_serial(link);

            EXPECT_TRUE(mw.target.connection_status);
            EXPECT_EQ(mw.target.port_name(), target->path());
            EXPECT_EQ(mw.target.fw_version, 1500);
            EXPECT_EQ(mw.target.cal_data(), std::vector<CalibrationRecord>{stored});
            EXPECT_TRUE(mw.settings.calibrated);
            EXPECT_EQ(target->with([](sim::FirmwareModel& m) { return m.uploads_received; }), 0);
            EXPECT_EQ(target->with([](sim::FirmwareModel& m) { return m.stored_calibration(); }),
                      stored);
            close_target_ports(mw);
        }
    }
    EXPECT_TRUE(console.contains("shot frames that came while waiting for a reply"));
    EXPECT_FALSE(console.contains("Cal data corrupted"));
    EXPECT_FALSE(console.contains("FW timer timeout"));
}

TEST_F(LinkDiscovery, search_skips_a_silent_device_and_takes_the_target) {
    auto silent = make_target("silent");
    silent->with([](sim::FirmwareModel& m) { m.failures.silent = true; });
    auto target = make_target("target");
    listed_ports = {silent->path(), target->path()};

    open_serial(link);

    EXPECT_EQ(list_calls, 1);
    EXPECT_EQ(silent->count("q"), 1);
    ASSERT_EQ(mw.target.port_count(), 1u);
    EXPECT_EQ(mw.target.port_name(), target->path());
    EXPECT_EQ(read_last_port(dir.data_dir()), target->path());
    EXPECT_TRUE(mw.settings.calibrated);
    // The silent device was closed again: it can be opened by someone else.
    EXPECT_NO_THROW(factory.open(silent->path(), PortSettings{})->close());
}

TEST_F(LinkDiscovery, late_and_garbage_answers_are_no_target) {
    auto late = make_target("late");
    late->with([](sim::FirmwareModel& m) { m.failures.answer_delay_s = 0.5; });
    auto garbage = make_target("garbage");
    garbage->with([](sim::FirmwareModel& m) { m.failures.garbage = true; });

    EXPECT_FALSE(try_open_spesific_port(link, late->path()));
    EXPECT_FALSE(try_open_spesific_port(link, garbage->path()));
    EXPECT_EQ(mw.target.port_count(), 0u);
    EXPECT_FALSE(mw.target.connection_status);
}

TEST_F(LinkDiscovery, implausible_calibration_falls_back_and_is_uploaded) {
    auto target = make_target("target");
    CalibrationRecord broken;
    broken.M2y = -630;
    target->with([&](sim::FirmwareModel& m) { m.store_calibration(broken); });
    listed_ports = {target->path()};

    open_serial(link);

    EXPECT_EQ(target->with([](sim::FirmwareModel& m) { return m.uploads_received; }), 1);
    EXPECT_EQ(target->with([](sim::FirmwareModel& m) { return m.stored_calibration(); }),
              CalibrationRecord{});
    EXPECT_EQ(mw.target.cal_data(), std::vector<CalibrationRecord>{CalibrationRecord{}});
    EXPECT_EQ(target->count("c"), 2);  // read, then read back after the upload
}

TEST_F(LinkDiscovery, a_vanished_target_is_reopened_by_name_when_it_returns) {
    auto target = make_target("target");
    listed_ports = {target->path()};
    open_serial(link);
    ASSERT_EQ(mw.target.port_count(), 1u);
    auto port = mw.target.shared_port();

    target->vanish();
    ASSERT_TRUE(eventually([&] { return !target->present(); }));
    EXPECT_TRUE(eventually([&] {
        try {
            port->bytes_waiting();
            port->send(acknowledge_command());
            return false;
        } catch (const SerialError&) {
            return true;
        }
    }));
    EXPECT_THROW(factory.open(mw.target.port_name(), PortSettings{}), SerialError);

    target->come_back();
    ASSERT_TRUE(eventually([&] { return target->present(); }));
    port->close();
    auto reopened = factory.open(mw.target.port_name(), PortSettings{});
    target->clear_received();
    reopened->send(blink_command());
    EXPECT_TRUE(target->wait_for("a", 1, 2.0));
    target->shot(0, 0);
    EXPECT_TRUE(eventually([&] { return reopened->bytes_waiting() == 10; }));
}

// PollTick needs a scheduler, but here reconnect is called directly and no tick may follow by
// itself, so both calls do nothing.
class NoScheduler : public TickScheduler {
  public:
    void schedule_tick(int) override {}
    void cancel_tick() override {}
};

TEST_F(LinkDiscovery, reconnect_after_a_loss_reopens_the_returned_target_by_name) {
    auto target = make_target("target");
    listed_ports = {target->path()};
    open_serial(link);
    ASSERT_TRUE(mw.settings.calibrated);
    auto lost = mw.target.shared_port();
    target->vanish(0.2);
    ASSERT_TRUE(eventually([&] { return !target->present(); }));
    ASSERT_TRUE(eventually([&] { return target->present(); }));
    target->clear_received();

    NoScheduler scheduler;
    LinkConnectionProcedure connection(link);
    PollTick tick{mw, factory, clock, scheduler, connection, nullptr, nullptr, {}};
    reconnect(tick);

    ASSERT_EQ(mw.target.port_count(), 1u);
    EXPECT_NE(mw.target.shared_port(), lost);
    EXPECT_TRUE(mw.target.connection_status);
    // Nothing is probed or read again; the reopened port talks to the target.
    EXPECT_TRUE(target->received().empty());
    mw.target.shared_port()->send(acknowledge_command());
    EXPECT_TRUE(target->wait_for("e", 1, 2.0));
}

}  // namespace
}  // namespace halvik::testing

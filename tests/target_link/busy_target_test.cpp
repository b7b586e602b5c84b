// Replies of a busy target, whose shot frames arrive before, after and on top of them: the
// reply is taken only where it stands apart from whole frames, a disturbed query is asked
// again, and a disturbed calibration never passes for an implausible one.

#include <gtest/gtest.h>

#include "link_test_fixture.h"
#include "target_link/busy_target.h"
#include "target_link/calibration_exchange.h"
#include "target_link/port_discovery.h"

namespace halvik::testing {
namespace {

const Bytes kFrame(10, 0xAA);

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(FindReplyAmongFrames, takes_the_reply_only_where_whole_frames_stand_before_it) {
    const Bytes block = [] {
        Bytes b(28);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i + 1);
        return b;
    }();
    const Bytes head(block.begin(), block.begin() + 16), tail(block.begin() + 16, block.end());
    const struct {
        const char* what;
        std::vector<Bytes> pieces;
        bool found;
    } cases[] = {
        {"the block alone", {block}, true},
        {"frames before and after it", {kFrame, kFrame, block, kFrame}, true},
        {"the block in two pieces, as a slow link delivers it", {head, tail}, true},
        {"a frame in two pieces before it", {Bytes(4, 0xAA), Bytes(6, 0xAA), block}, true},
        {"a frame and the block in one piece", {joined({kFrame, block})}, false},
        {"the block and a frame in one piece", {joined({block, kFrame})}, false},
        {"frames only", {kFrame, kFrame, kFrame}, false},
        {"not all of it yet", {kFrame, head}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool ambiguous = true;
        const auto reply = find_reply_among_frames(c.pieces, block.size(), ambiguous);
        EXPECT_EQ(reply.has_value(), c.found);
        if (reply) {
            EXPECT_EQ(*reply, block);
        }
        EXPECT_FALSE(ambiguous);
    }

    // Two places that could each hold a version reply, with different bytes: no reply.
    bool ambiguous = false;
    EXPECT_FALSE(find_reply_among_frames({Bytes{1, 2}, Bytes(8, 0xAA), Bytes{3, 4}}, 2, ambiguous));
    EXPECT_TRUE(ambiguous);
}

class BusyTarget : public LinkTest {
  protected:
    BusyTarget() {
        stored_cal.M1x = -101.5;
        stored_cal.v = 341.25;
        stored_cal.offset_13 = 0.25;
        target.stored = calibration_upload_values(stored_cal);
        port = target_on("/dev/ttyUSB0", target);
        EXPECT_TRUE(try_open_spesific_port(link, "/dev/ttyUSB0"));
        mw.target.fw_version = 20;  // keeps its sound speed and offsets
        port->clear_writes();
    }
    // The replies to that command come with a frame on top of them this many times.
    void merge_frame_into(const std::string& command, int times) {
        target.deliver = [this, command, times](FakeSerialPort& p, const std::string& c,
                                                const Bytes& reply) {
            if (c == command && merged_++ < times) {
                p.feed(joined({kFrame, reply}));
            } else {
                p.feed(reply);
            }
        };
    }
    int writes_of(const std::string& text) const {
        const auto all = port->written_text();
        return static_cast<int>(std::count(all.begin(), all.end(), text));
    }
    CalibrationRecord expected_cal() const {
        CalibrationRecord cal = stored_cal;
        cal.vx_13 = cal.vx_24 = 1.0;
        return cal;
    }

    ScriptedTarget target;
    CalibrationRecord stored_cal;
    std::shared_ptr<FakeSerialPort> port;
    int merged_ = 0;
};

TEST_F(BusyTarget, frames_before_and_after_the_calibration_are_discarded_and_acknowledged) {
    target.deliver = [this](FakeSerialPort& p, const std::string&, const Bytes& reply) {
        p.feed(kFrame);  // sent as the station asked
        p.feed_at(clock.now() + 0.1, reply);
        p.feed_at(clock.now() + 0.15, kFrame);  // before the line is quiet after the reply
    };
    get_cal(link);

    EXPECT_EQ(mw.target.cal_data(), std::vector<CalibrationRecord>{expected_cal()});
    EXPECT_TRUE(target.uploads.empty());
    EXPECT_EQ(port->written_text(), (std::vector<std::string>{"c", "e"}));
    EXPECT_TRUE(console.contains("Discarded 2 shot frames that came while waiting for a reply"));
}

TEST_F(BusyTarget, a_calibration_with_a_frame_on_it_is_read_again_never_replaced) {
    merge_frame_into("c", 2);
    get_cal(link);
    EXPECT_EQ(mw.target.cal_data(), std::vector<CalibrationRecord>{expected_cal()});
    EXPECT_TRUE(target.uploads.empty());
    EXPECT_EQ(writes_of("c"), 3);
    EXPECT_EQ(console.count("Shot frames disturbed the calibration block"), 2);
    EXPECT_FALSE(console.contains("Cal data corrupted"));

    // Disturbed every time: a failed read, and still nothing is uploaded.
    merged_ = 0;
    merge_frame_into("c", 1000);
    port->clear_writes();
    link.calibration_retry_depth = kCalibrationRetries;
    EXPECT_THROW(get_cal(link), CalibrationTimeout);
    EXPECT_EQ(writes_of("c"), kDisturbedQueryAttempts);
    EXPECT_TRUE(target.uploads.empty());
    EXPECT_FALSE(mw.settings.calibrated);
    EXPECT_FALSE(console.contains("Cal data corrupted"));
}

TEST_F(BusyTarget, the_version_is_taken_apart_from_the_frames_around_it) {
    target.version = 1500;
    target.deliver = [this](FakeSerialPort& p, const std::string&, const Bytes& reply) {
        p.feed(kFrame);
        p.feed_at(clock.now() + 0.1, reply);
    };
    get_fw_version(link);
    EXPECT_EQ(mw.target.fw_version, 1500);

    merge_frame_into("g", 2);
    mw.target.fw_version = 0;
    get_fw_version(link);
    EXPECT_EQ(mw.target.fw_version, 1500);
    EXPECT_EQ(console.count("Shot frames disturbed the version reply"), 2);
    EXPECT_FALSE(console.contains("FW timer timeout"));
}

// A frame read in two pieces, its first two bytes alone: they look like a version reply until
// the rest of the frame comes, and the real reply after it makes the query disturbed.
TEST_F(BusyTarget, the_start_of_a_frame_is_never_taken_for_the_reply) {
    target.version = 1500;
    int asked = 0;
    target.deliver = [&](FakeSerialPort& p, const std::string&, const Bytes& reply) {
        if (asked++ == 0) {
            p.feed(Bytes(kFrame.begin(), kFrame.begin() + 2));
            p.feed_at(clock.now() + 0.1, Bytes(kFrame.begin() + 2, kFrame.end()));
            p.feed_at(clock.now() + 0.5, reply);
        } else {
            p.feed(reply);
        }
    };
    get_fw_version(link);
    EXPECT_EQ(mw.target.fw_version, 1500);
    EXPECT_EQ(writes_of("g"), 2);
    EXPECT_EQ(console.count("Shot frames disturbed the version reply"), 1);
}

TEST_F(BusyTarget, a_probe_answer_with_a_frame_on_it_is_asked_again) {
    close_target_ports(mw);
    merge_frame_into("q", 1);
    EXPECT_TRUE(try_open_spesific_port(link, "/dev/ttyUSB0"));
    EXPECT_EQ(writes_of("q"), 2);
    EXPECT_TRUE(mw.target.connection_status);
}

}  // namespace
}  // namespace halvik::testing

// The virtual target's firmware against the golden byte vectors that the station's codec is
// tested against too: what it sends for each request and what it makes of each command.

#include <gtest/gtest.h>

#include <string>

#include "firmware_model.h"
#include "support/protocol_golden.h"

namespace halvik::sim {
namespace {

// What the target has queued to send since the queue was last emptied, as one stream.
golden::Wire sent(FirmwareModel& target) {
    golden::Wire bytes;
    for (const auto& out : target.outgoing) {
        bytes.insert(bytes.end(), out.bytes.begin(), out.bytes.end());
    }
    // Emptying the queue here lets a test call this after each request and get that reply alone.
    // Call it once per reply and keep the result, since a second call returns nothing.
    target.outgoing.clear();
    return bytes;
}

TEST(TargetGoldenVectors, late_and_ghost_frames_are_sent_as_in_the_table) {
    for (const auto& v : golden::kShotFrames) {
        // The table also holds ordinary shots, which neither firing method below makes. A row
        // marked both late and ghost would be fired as late.
        if (!v.late && !v.ghost) {
            continue;
        }
        SCOPED_TRACE(v.name);
        FirmwareModel target;
        // A row with temperature 0 gets a reading of 175, so a late frame that picked up the
        // reading would differ from the expected bytes.
        target.temp_reading = v.temp == 0 ? 175 : v.temp;  // a late shot carries none
        if (v.late) {
            target.fire_late_shot(0);
        } else {
            target.fire_ghost(0);
        }
        EXPECT_EQ(sent(target), v.bytes);
        // The queue is already empty by now, so this holds only if the target keeps its last frame
        // apart from the queue.
        EXPECT_EQ(target.last_frame, v.bytes);
    }
}

TEST(TargetGoldenVectors, replies_are_sent_as_in_the_table) {
    for (const auto& v : golden::kDiagnosticRecords) {
        FirmwareModel target;
        target.mic_status = v.mic_status;
        target.temp_reading = v.temp;
        target.receive({'d'}, 0);
        // The diagnostic request is given a tick before its reply is read, while the version,
        // probe and calibration replies are expected straight from receive.
        target.tick(0);
        EXPECT_EQ(sent(target), v.bytes);
    }
    for (const auto& v : golden::kVersionReplies) {
        FirmwareModel target;
        target.firmware_version = v.version;
        target.receive({'g'}, 0);
        EXPECT_EQ(sent(target), v.bytes) << v.version;
    }
    FirmwareModel target;
    target.receive({'q'}, 0);
    EXPECT_EQ(sent(target), golden::kProbeAnswer);
}

TEST(TargetGoldenVectors, the_timer_counts_at_the_rate_of_the_version) {
    // One target serves every row, so the rate must follow the version set at that moment and
    // cannot be fixed at construction.
    FirmwareModel target;
    for (const auto& v : golden::kTimerRates) {
        target.firmware_version = v.version;
        EXPECT_EQ(target.timer_rate(), v.rate) << v.version;
    }
}

TEST(TargetGoldenVectors, calibration_blocks_are_sent_as_in_the_table) {
    for (const auto& v : golden::kCalibrationBlocks) {
        SCOPED_TRACE(v.name);
        FirmwareModel target;
        target.stored_raw = v.raw;
        target.receive({'c'}, 0);
        EXPECT_EQ(sent(target), v.bytes);
        const auto kept = target.stored_calibration().values();
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // The bytes must match exactly, but the decoded values only within a tolerance,
            // because the stored counts are whole numbers.
            EXPECT_NEAR(kept[i], v.values[i], golden::kCalibrationTolerance) << i;
        }
    }
}

TEST(TargetGoldenVectors, calibration_uploads_are_read_as_in_the_table) {
    for (const auto& v : golden::kCalibrationUploads) {
        SCOPED_TRACE(v.name);
        FirmwareModel target;
        // The upload arrives as several writes, so the target must remember the prefix between
        // calls. The whole sequence counts as one upload.
        for (const auto& write : golden::kUploadPrefix) {
            target.receive(write, 0);
        }
        target.receive(v.data, 0);
        EXPECT_EQ(target.uploads_received, 1);
        EXPECT_EQ(target.stored_raw, v.raw);
        // The log shows the counts in upload order, each after one space: counts 7 and 9 would
        // begin the line "wcal 7 9".
        std::string line = "wcal";
        for (auto r : v.raw) {
            line += " " + std::to_string(r);
        }
        EXPECT_EQ(target.received.back(), line);

        // Set directly, the record is kept as the upload would have sent it.
        FirmwareModel direct;
        direct.store_calibration(CalibrationRecord::from_values(v.values));
        EXPECT_EQ(direct.stored_raw, v.raw);
    }
}

TEST(TargetGoldenVectors, every_command_is_taken_for_what_it_is) {
    for (const auto& c : golden::kCommands) {
        FirmwareModel target;
        target.receive(c.bytes, 1.0);
        // This stops the test on an empty log, because back() on an empty container is undefined.
        ASSERT_FALSE(target.received.empty()) << c.name;
        EXPECT_EQ(target.received.back(), c.seen) << c.name;
    }
    // One target takes all four commands before any check, so a later command that disturbed an
    // earlier setting would show.
    FirmwareModel target;
    target.receive(golden::command("light 128").bytes, 1.0);
    target.receive(golden::command("detection threshold 155").bytes, 1.0);
    target.receive(golden::command("timer program 255").bytes, 1.0);
    target.receive(golden::command("window open").bytes, 1.0);
    EXPECT_EQ(target.light, 128);
    EXPECT_EQ(target.detection_threshold, 155);
    EXPECT_EQ(target.timer_program, 255);
    EXPECT_TRUE(target.window_open);
}

TEST(TargetGoldenVectors, the_bluetooth_module_answers_each_line) {
    FirmwareModel target;
    // Command mode must be entered before the lines are sent. The same target then takes them in
    // table order, and the last of them must leave it out of command mode again.
    target.receive(golden::command("command mode").bytes, 0);
    EXPECT_EQ(sent(target), (golden::Wire{'C', 'M', 'D', '\r', '\n'}));
    for (const auto& line : golden::kBluetoothLines) {
        SCOPED_TRACE(line.name);
        target.receive(line.line, 0);
        const golden::Wire reply = sent(target);
        const std::string text(reply.begin(), reply.end());
        // Silence needs its own branch: searching for an empty string succeeds in any text, so the
        // check below would let an unwanted reply pass.
        if (line.reply_holds.empty()) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find(line.reply_holds), std::string::npos) << text;
        }
    }
    EXPECT_FALSE(target.command_mode);
}

}  // namespace
}  // namespace halvik::sim

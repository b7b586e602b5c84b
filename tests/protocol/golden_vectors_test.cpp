// The station's codec against the golden byte vectors that the virtual target is tested
// against too.

#include <gtest/gtest.h>

#include <utility>

#include "protocol/calibration_block.h"
#include "protocol/commands.h"
#include "protocol/firmware.h"
#include "protocol/replies.h"
#include "protocol/shot_frame.h"
#include "support/protocol_golden.h"

namespace halvik {
namespace {

// Compares the codec with the golden tables in both directions: received bytes must decode to the
// listed fields, and built commands and uploads must equal the listed bytes. The tests share
// nothing but those tables, so they do not depend on the order they run in. Checks inside the
// loops are non-fatal, so one bad vector does not hide the next, while the two size checks in the
// last test are fatal and stop it before the comparisons that rely on them.
TEST(StationGoldenVectors, shot_frames_decode_to_their_fields) {
    for (const auto& v : golden::kShotFrames) {
        SCOPED_TRACE(v.name);
        const ShotFrame frame = decode_shot_frame(v.bytes);
        EXPECT_EQ(frame,
                  (ShotFrame{v.captures[0], v.captures[1], v.captures[2], v.captures[3], v.temp}));
        EXPECT_EQ(is_late_shot(frame), v.late);
        EXPECT_EQ(is_ghost(frame), v.ghost);
    }
}

TEST(StationGoldenVectors, replies_decode_to_their_values) {
    for (const auto& v : golden::kDiagnosticRecords) {
        EXPECT_EQ(decode_diagnostic_record(v.bytes), (DiagnosticRecord{v.mic_status, v.temp}));
    }
    for (const auto& v : golden::kVersionReplies) {
        EXPECT_EQ(decode_version_reply(v.bytes), v.version);
    }
    for (const auto& v : golden::kTimerRates) {
        EXPECT_EQ(timer_rate_for_version(v.version, kDefaultTimerRate), v.rate) << v.version;
    }
}

TEST(StationGoldenVectors, calibration_blocks_decode_to_their_records) {
    for (const auto& v : golden::kCalibrationBlocks) {
        SCOPED_TRACE(v.name);
        const auto decoded = decode_calibration_block(v.bytes).values();
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            // Decoded values are compared within the table's tolerance, not bit for bit. The table
            // needs a value for each decoded one, as the loop runs over the decoded size.
            EXPECT_NEAR(decoded[i], v.values[i], golden::kCalibrationTolerance) << i;
        }
    }
}

TEST(StationGoldenVectors, calibration_uploads_are_written_as_in_the_table) {
    for (const auto& v : golden::kCalibrationUploads) {
        SCOPED_TRACE(v.name);
        const auto record = CalibrationRecord::from_values(v.values);
        EXPECT_EQ(calibration_upload_values(record), v.raw);
        std::vector<Bytes> writes;
        // The callback receives one buffer per write and keeps them in call order, so the
        // comparison below covers the number and order of the writes as well as their content.
        write_calibration_upload(record, [&](const Bytes& b) { writes.push_back(b); });
        // This is a copy, so appending one record's data leaves the shared prefix as it was for
        // the next vector. The data must be the last write.
        auto expected = golden::kUploadPrefix;
        expected.push_back(v.data);
        EXPECT_EQ(writes, expected);
    }
}

TEST(StationGoldenVectors, commands_are_built_as_in_the_table) {
    // The names are the lookup keys into the golden table, so each must be spelled here as it is
    // there.
    const std::pair<const char*, Bytes> built[] = {
        {"query", query_command()},
        {"acknowledge", acknowledge_command()},
        {"read calibration", read_calibration_command()},
        {"firmware version", version_command()},
        {"blink", blink_command()},
        {"diagnostic mode", diagnostic_command()},
        {"reset", reset_command()},
        {"window open", window_open_command()},
        {"random shot", random_shot_command()},
        {"light 128", light_command(128)},
        {"light 0", light_command(0)},
        {"detection threshold 155", detection_threshold_command(155)},
        {"timer program 255", timer_program_command(255)},
        {"band advance 2", band_advance_command(2, 20)},
        {"band advance 9", band_advance_command(9, 1001)},
        {"command mode", bluetooth_enter_command()},
    };
    ASSERT_EQ(std::size(built), golden::kCommands.size());  // every golden command is built
    for (const auto& [name, bytes] : built) {
        EXPECT_EQ(bytes, golden::command(name).bytes) << name;
    }
    const Bytes lines[] = {bluetooth_settings_command(), bluetooth_set_power_command(),
                           bluetooth_leave_command()};
    // These lines are matched by position, not by name, so their order must follow the table's.
    // The size check keeps the index below inside it.
    ASSERT_EQ(std::size(lines), golden::kBluetoothLines.size());
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        EXPECT_EQ(lines[i], golden::kBluetoothLines[i].line) << golden::kBluetoothLines[i].name;
    }
}

}  // namespace
}  // namespace halvik

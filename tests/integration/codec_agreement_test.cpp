// The station's codec and the virtual target's, written apart, agree on every calibration
// count in both directions: what the target reports is read as the value it means, and what
// the station uploads for that value is stored as the same count.

#include <gtest/gtest.h>

#include "firmware_wire.h"
#include "protocol/calibration_block.h"

namespace halvik {
namespace {

TEST(CodecAgreement, every_calibration_count_means_the_same_to_both_sides) {
    int mismatches = 0;
    for (std::uint32_t r = 0; r <= 65535 && mismatches <= 5; ++r) {
        sim::CalibrationCounts counts;
        counts.fill(static_cast<std::uint16_t>(r));
        const CalibrationRecord read =
            decode_calibration_block(sim::calibration_block_bytes(counts));
        if (read != sim::calibration_from_counts(counts)) {
            ADD_FAILURE() << "count " << r << " read differently";
            ++mismatches;
        }
        std::vector<Bytes> writes;
        write_calibration_upload(read, [&](const Bytes& b) { writes.push_back(b); });
        if (writes.size() != 5 || sim::counts_from_upload(writes.back()) != counts ||
            sim::counts_from_calibration(read) != counts) {
            ADD_FAILURE() << "count " << r << " uploaded differently";
            ++mismatches;
        }
    }
}

}  // namespace
}  // namespace halvik

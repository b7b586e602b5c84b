// Location accuracy end to end: shots fired on the virtual target, carried over a real
// pseudo-terminal, read by the station's intake and located by its pipeline.

#include <cmath>
#include <cstdio>
#include <random>
#include <utility>

#include "intake_fixture.h"

namespace halvik::testing {
namespace {

struct Accuracy {
    double max_error = 0;
    double mean_error = 0;
    int located = 0;
    int beyond_limits = 0;  // refused as bad shots, as they must be
};

// How far inside the family's plausibility limits the true path differences of a shot lie
// (negative: beyond them). Corners of the +-80 mm square lie beyond the 200 mm diagonal limit
// of the 16 MHz targets.
double limit_margin(const CalibrationRecord& c, const FirmwareFamily& family, double x, double y) {
    const double d[4] = {std::hypot(x - c.M1x, y - c.M1y), std::hypot(x - c.M2x, y - c.M2y),
                         std::hypot(x - c.M3x, y - c.M3y), std::hypot(x - c.M4x, y - c.M4y)};
    double margin = 1e9;
    const auto side = family.limit_side.value_or(1e9);
    const auto diagonal = family.limit_diagonal.value_or(1e9);
    for (auto [i, j] : {std::pair{0, 1}, {0, 3}, {1, 2}, {2, 3}}) {
        margin = std::min(margin, side - std::abs(d[i] - d[j]));
    }
    for (auto [i, j] : {std::pair{0, 2}, {1, 3}}) {
        margin = std::min(margin, diagonal - std::abs(d[i] - d[j]));
    }
    return margin;
}

class LocationAccuracy : public IntakeOnPty {
  protected:
    // Fires `shots` shots at random positions within +-80 mm, one after the other.
    Accuracy fire_group(int shots, std::uint32_t seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> position(-80.0, 80.0);
        Accuracy a;
        double sum = 0;
        const FirmwareFamily family = *firmware_family(mw.fw_version);
        for (int i = 0; i < shots; ++i) {
            const double x = position(random), y = position(random);
            const std::size_t before = window.shots.size();
            const int received = mw.received_shots_counter;
            const double margin = limit_margin(mw.cal_data[0], family, x, y);
            target->shot(x, y);
            if (margin < 0.5) {
                // Beyond (or at) the limits: the frame arrives, and is refused unless it is
                // close enough to the limit for the counts' rounding to let it pass.
                EXPECT_TRUE(poll_until([&] { return mw.received_shots_counter > received; }));
                if (margin < -0.5) {
                    EXPECT_EQ(window.shots.size(), before);
                    EXPECT_EQ(window.status_text, "Bad shot received, abandon...");
                    EXPECT_EQ(window.status_colour, "red");
                    ++a.beyond_limits;
                }
                if (window.shots.size() == before) continue;
            } else if (!poll_until([&] { return window.shots.size() > before; })) {
                ADD_FAILURE() << "shot " << i << " at (" << x << ", " << y
                              << ") not located: " << window.status_text;
                continue;
            }
            const auto& got = window.shots.back();
            const double error = std::hypot(got.x - x, got.y - y);
            a.max_error = std::max(a.max_error, error);
            sum += error;
            ++a.located;
        }
        a.mean_error = a.located > 0 ? sum / a.located : 0;
        return a;
    }
};

TEST_F(LocationAccuracy, two_hundred_shots_at_16_mhz_are_located_within_a_tenth_of_a_mm) {
    connect(20);
    ASSERT_DOUBLE_EQ(mw.f, 16'000'000.0);
    const Accuracy a = fire_group(200, 11);
    std::printf(
        "16 MHz (family 0): %d shots located, %d beyond the limits, max error %.4f mm, "
        "mean error %.4f mm\n",
        a.located, a.beyond_limits, a.max_error, a.mean_error);
    RecordProperty("max_error_mm", std::to_string(a.max_error));
    RecordProperty("mean_error_mm", std::to_string(a.mean_error));
    EXPECT_GE(a.located, 180);
    EXPECT_EQ(a.located + a.beyond_limits, 200);
    EXPECT_LT(a.max_error, 0.1);
    EXPECT_EQ(mw.good_shots_counter, a.located);
    EXPECT_EQ(mw.received_shots_counter, 200);
    EXPECT_TRUE(target->wait_for("e", 200, 2.0));
}

TEST_F(LocationAccuracy, two_hundred_shots_at_2_mhz_are_located_within_the_coarser_counts) {
    connect(1500);
    ASSERT_DOUBLE_EQ(mw.f, 2'000'000.0);
    const Accuracy a = fire_group(200, 12);
    std::printf("2 MHz (family 1): %d shots located, max error %.4f mm, mean error %.4f mm\n",
                a.located, a.max_error, a.mean_error);
    RecordProperty("max_error_mm", std::to_string(a.max_error));
    RecordProperty("mean_error_mm", std::to_string(a.mean_error));
    EXPECT_EQ(a.located, 200);
    // One count at 2 MHz is 0.17 mm of sound path; the search stops within 0.1 mm.
    EXPECT_LT(a.max_error, 0.3);
    EXPECT_LT(a.mean_error, 0.1);
}

}  // namespace
}  // namespace halvik::testing

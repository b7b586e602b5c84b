/*
 * Tests the search that locates a point from the differences of its distances to pairs of
 * microphones. Two foci and a path difference make a Branch; two branches go into
 * search_detail::search, which reports a Step per iteration to a callback, and cross_point reaches
 * the same result from plain numbers. The tests recover known points, inspect the traced steps,
 * and compare results bit for bit with a reference version and with a recorded hash. Random inputs
 * come from fixed seeds, so a failure repeats on the same standard library. Later tests cover the
 * helpers that choose, steer and rate an estimate.
 */
#include "location/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "location/search_detail.h"
#include "location_fixtures.h"
#include "search_reference.h"
#include "support/console_capture.h"

namespace halvik {
namespace {

using search_detail::Branch;
using search_detail::Step;
using testing::exact_differences;

// Shared and constant: tests that need displaced microphones change a copy.
const CalibrationRecord kDefault;

// Compares representations, not values: 0.0 and -0.0 differ here, while a NaN matches a NaN with
// the same payload. The == operator would answer the other way in both cases.
bool same_bits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// The main crossing's branches at the default calibration.
struct MainBranches {
    Branch first;
    Branch second;
};
// The order of the foci carries the sign: S13 is the distance to M1 minus the distance to M3.
// Swapping the two points without negating the difference would describe the other branch of the
// hyperbola.
MainBranches main_branches(const PathDifferences& s) {
    const auto& c = kDefault;
    return {Branch(c.M1x, c.M1y, c.M3x, c.M3y, s.S13), Branch(c.M2x, c.M2y, c.M4x, c.M4y, s.S24)};
}

// The arguments of cross_point for all five pairings, as the live pipeline runs them.
std::array<std::array<double, 10>, 5> five_pairings(const CalibrationRecord& c,
                                                    const PathDifferences& s) {
    // In each row the lower-numbered microphone of a pair comes first, to suit the sign of its S
    // value. Only the first row uses four different microphones; in the other four the two pairs
    // share one, such as M2 in the second row.
    return {{
        {c.M1x, c.M1y, c.M3x, c.M3y, s.S13, c.M2x, c.M2y, c.M4x, c.M4y, s.S24},
        {c.M1x, c.M1y, c.M2x, c.M2y, s.S12, c.M2x, c.M2y, c.M3x, c.M3y, s.S23},
        {c.M2x, c.M2y, c.M3x, c.M3y, s.S23, c.M3x, c.M3y, c.M4x, c.M4y, s.S34},
        {c.M3x, c.M3y, c.M4x, c.M4y, s.S34, c.M1x, c.M1y, c.M4x, c.M4y, s.S14},
        {c.M1x, c.M1y, c.M2x, c.M2y, s.S12, c.M1x, c.M1y, c.M4x, c.M4y, s.S14},
    }};
}

// Copies each Step as it is reported, so a run can be examined after it has ended. When a result
// pointer is given it is overwritten even if nothing was found, so no old value survives.
std::vector<Step> trace(const Branch& first, const Branch& second, double treshold,
                        std::optional<Point>* result = nullptr) {
    std::vector<Step> steps;
    auto found = search_detail::search(first, second, treshold, false,
                                       [&](const Step& s) { steps.push_back(s); });
    if (result) *result = found;
    return steps;
}

TEST(CrossPoint, finds_a_shot_from_exact_path_differences) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-80, 80);
    // The origin and two opposite corners of the random range are tried whatever the generator
    // draws.
    std::vector<Point> shots{{10, 20}, {0, 0}, {-80, 80}, {80, -80}};
    for (int i = 0; i < 200; ++i) shots.push_back({coord(rng), coord(rng)});
    for (const auto& shot : shots) {
        const auto s = exact_differences(kDefault, shot);
        const auto& c = kDefault;
        const auto p =
            cross_point(c.M1x, c.M1y, c.M3x, c.M3y, s.S13, c.M2x, c.M2y, c.M4x, c.M4y, s.S24, 0.05);
        // This must be an ASSERT, because the next lines dereference p and an empty optional would
        // make that undefined.
        ASSERT_TRUE(p) << shot.x << " " << shot.y;
        EXPECT_NEAR(p->x, shot.x, 0.05) << shot.x << " " << shot.y;
        EXPECT_NEAR(p->y, shot.y, 0.05) << shot.x << " " << shot.y;
    }
    const auto s = exact_differences(kDefault, {10, 20});
    const auto p = cross_point(kDefault.M1x, kDefault.M1y, kDefault.M3x, kDefault.M3y, s.S13,
                               kDefault.M2x, kDefault.M2y, kDefault.M4x, kDefault.M4y, s.S24, 0.05);
    EXPECT_NEAR(p->x, 10, 0.01);
    EXPECT_NEAR(p->y, 20, 0.01);
}

TEST(CrossPoint, first_iteration_for_a_shot_at_10_20) {
    const auto s = exact_differences(kDefault, {10, 20});
    // The inputs are pinned first, so a change in the fixture or the default calibration shows
    // here and not as a puzzling failure in the limits below.
    EXPECT_NEAR(s.S13, 43.2611, 1e-4);
    EXPECT_NEAR(s.S24, 16.9186, 1e-4);
    const auto b = main_branches(s);
    const auto steps = trace(b.first, b.second, 0.05);
    // Both steps[0] and steps[1] are read below, so a shorter trace has to stop the test.
    ASSERT_GE(steps.size(), 2u);
    const Step& first = steps[0];
    EXPECT_EQ(first.iteration, 1);
    EXPECT_NEAR(first.first_before.low, 173.948, 5e-4);
    EXPECT_NEAR(first.first_before.high, 1523.180, 5e-4);
    // The parameter is the middle of its interval: (173.948 + 1523.180) / 2 = 848.564. The second
    // branch follows the same rule with (161.094 + 1526.347) / 2, which is 843.721 within the
    // tolerance.
    EXPECT_NEAR(first.first_before.param, 848.564, 5e-4);
    EXPECT_NEAR(first.second_before.low, 161.094, 5e-4);
    EXPECT_NEAR(first.second_before.high, 1526.347, 5e-4);
    EXPECT_NEAR(first.second_before.param, 843.721, 5e-4);
    ASSERT_TRUE(first.estimate);
    EXPECT_EQ(first.estimate->pairing, 3);
    EXPECT_NEAR(first.estimate->x, 1.60, 0.005);
    EXPECT_NEAR(first.estimate->y, 3.74, 0.005);
    EXPECT_EQ(first.estimate->direction, "nn");
    EXPECT_EQ(first.estimate->closer_curve, "P1");
    // P1 is closer, so the second branch is halved downwards; the first keeps its state.
    EXPECT_NEAR(first.second_after.low, 161.094, 5e-4);
    // The old middle 843.721 has become the upper limit, and the new middle is (161.094 + 843.721)
    // / 2, or 502.407 within the tolerance.
    EXPECT_NEAR(first.second_after.high, 843.721, 5e-4);
    EXPECT_NEAR(first.second_after.param, 502.407, 5e-4);
    // Exact equality is intended: the branch that is not halved must keep its numbers, not get
    // nearly equal ones by recomputation.
    EXPECT_EQ(first.first_after.low, first.first_before.low);
    EXPECT_EQ(first.first_after.high, first.first_before.high);
    EXPECT_EQ(first.first_after.param, first.first_before.param);
    // Links two iterations: what one leaves behind is what the next starts from.
    EXPECT_EQ(steps[1].second_before.param, first.second_after.param);
}

TEST(CrossPoint, probe_step_halves_down_to_a_floor) {
    // Two confocal branches never meet, so the search runs to its cap.
    const Branch first(-100, 0, 100, 0, 40);
    // A point has just one difference of distances to a given pair of foci, so it cannot have both
    // 40 and 60.
    const Branch second(-100, 0, 100, 0, 60);
    // Starts out holding a point, so the check below proves that the search returned an empty
    // result and that trace stored it.
    std::optional<Point> result{Point{}};
    const auto steps = trace(first, second, 0.05, &result);
    EXPECT_FALSE(result);
    ASSERT_EQ(steps.size(), 99u);
    EXPECT_EQ(steps.back().iteration, 99);
    for (const auto& step : steps) {
        EXPECT_TRUE(step.estimate);
        // The probe distance starts at 100 and halves each time. Iteration 27 gives 100 / 2^26,
        // about 0.00000149; the next halving would give about 0.00000075, below the floor of
        // 0.000001, so the floor applies from iteration 28 on.
        const double expected =
            step.iteration <= 27 ? 100.0 / std::pow(2.0, step.iteration - 1) : 0.000001;
        EXPECT_DOUBLE_EQ(step.diff, expected) << step.iteration;
    }
}

TEST(CrossPoint, narrow_intervals_widen_but_never_below_the_branch_start) {
    const Branch first(-100, 0, 100, 0, 40);
    const Branch second(-100, 0, 100, 0, 60);
    testing::ConsoleCapture console;
    const auto steps = trace(first, second, 0.05);
    // Either branch may be the one that gets narrow first, so one of the two messages is enough.
    EXPECT_TRUE(console.contains("P1 limits too small, expanding") ||
                console.contains("P2 limits too small, expanding"));
    int widened = 0;
    for (const auto& step : steps) {
        // Widening also moves the lower limit down, and it has to stop at the branch start, where
        // the curve begins.
        EXPECT_GE(step.first_after.low, first.start());
        EXPECT_GE(step.second_after.low, second.start());
        // A widened upper limit is 5 mm above where it stood (unless halving set it anew).
        if (step.first_after.high == step.first_before.high + 5) ++widened;
        if (step.second_after.high == step.second_before.high + 5) ++widened;
    }
    // Without a single widening, the limit checks in the loop would say nothing about this case.
    EXPECT_GT(widened, 0);
}

TEST(CrossPoint, result_exists_exactly_when_the_loop_ended_early) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> coord(-120, 120);
    std::uniform_real_distribution<double> noise(-40, 40);
    int failures = 0;
    testing::ConsoleCapture console;
    for (int i = 0; i < 300; ++i) {
        auto s = exact_differences(kDefault, {coord(rng), coord(rng)});
        // Up to 40 mm of error on each difference makes some pairs of curves miss each other,
        // which gives the test its runs without a result.
        s.S13 += noise(rng);
        s.S24 += noise(rng);
        const auto b = main_branches(s);
        std::optional<Point> result;
        const auto steps = trace(b.first, b.second, 0.05, &result);
        // The step that meets the threshold is still reported, but without an estimate, since no
        // further move is needed. A run that uses up its iterations ends with a step that has one.
        const bool ended_early = !steps.back().estimate;
        EXPECT_EQ(result.has_value(), ended_early);
        if (!result) ++failures;
        EXPECT_LE(steps.size(), 99u);
    }
    EXPECT_GT(failures, 0);  // both endings occurred
}

TEST(CrossPoint, the_answer_is_a_point_of_the_first_branch) {
    const auto s = exact_differences(kDefault, {-30, 45});
    const auto& c = kDefault;
    const auto p =
        cross_point(c.M1x, c.M1y, c.M3x, c.M3y, s.S13, c.M2x, c.M2y, c.M4x, c.M4y, s.S24, 0.2);
    ASSERT_TRUE(p);
    const double dA = std::hypot(p->x - c.M1x, p->y - c.M1y);
    const double dB = std::hypot(p->x - c.M3x, p->y - c.M3y);
    // The threshold of 0.2 allows a gap between the two curves, yet the point fits the first path
    // difference to 1e-9. An answer averaged between the curves would in general fail here, so
    // callers may rely on the first branch being met.
    EXPECT_NEAR(dA - dB, s.S13, 1e-9);
}

TEST(CrossPoint, debug_lines_start_with_the_second_iteration) {
    const auto s = exact_differences(kDefault, {10, 20});
    const auto& c = kDefault;
    testing::ConsoleCapture console;
    // The last argument turns the debug output on. The returned point is not used; only the
    // console text matters.
    cross_point(c.M1x, c.M1y, c.M3x, c.M3y, s.S13, c.M2x, c.M2y, c.M4x, c.M4y, s.S24, 0.05, true);
    const auto& lines = console.lines();
    // Whole lines are counted, so "x is 10" and later ones cannot be mistaken for "x is 1".
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "x is 1"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "x is 2"), 1);
    EXPECT_TRUE(console.contains("Current error"));
    EXPECT_TRUE(console.contains("Current linear estimate "));
    EXPECT_TRUE(console.contains("Closer curve:P"));
    EXPECT_TRUE(console.contains("Direction "));
}

TEST(PrecomputedBranch, gives_the_bits_of_calc_point) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(-200, 200);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 20000; ++i) {
        double Ax = coord(rng), Ay = coord(rng), Bx = coord(rng), By = coord(rng);
        if (i % 10 == 0) Bx = Ax;  // vertical pairs, both ways
        const double focal = std::hypot(Ax - Bx, Ay - By);
        // By the triangle inequality a difference of distances cannot exceed the distance between
        // the foci, so Sab is drawn between -focal and +focal.
        const double Sab = (2 * unit(rng) - 1) * focal;
        const Branch branch(Ax, Ay, Bx, By, Sab);
        EXPECT_TRUE(same_bits(branch.start(), min_Sa(Ax, Ay, Bx, By, Sab)));
        // From below the branch start (flattened points) to far along it.
        const double Sa = branch.start() + (unit(rng) * 6 - 1) * focal;
        const auto expected = calc_point(Ax, Ay, Bx, By, Sab, Sa);
        const auto got = branch.point(Sa);
        // One parameter value gives two candidate points, and their order must agree too, because
        // pairing numbers depend on it.
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(same_bits(got[k].x, expected[k].x) && same_bits(got[k].y, expected[k].y))
                << i << " candidate " << k;
        }
    }
}

TEST(CrossPoint, matches_the_plain_transcription_bit_for_bit) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> coord(-120, 120);
    std::uniform_real_distribution<double> jitter(-3, 3);
    const double thresholds[] = {0.05, 0.1, 0.15, 0.2, 0.4, 0.8};
    testing::ConsoleCapture console;  // widening lines
    for (int i = 0; i < 3000; ++i) {
        CalibrationRecord c = kDefault;
        if (i % 2) {
            // The comma operator evaluates from left to right, so each coordinate gets the same
            // draw on every run.
            c.M1x += jitter(rng), c.M1y += jitter(rng), c.M2x += jitter(rng), c.M2y += jitter(rng);
            c.M3x += jitter(rng), c.M3y += jitter(rng), c.M4x += jitter(rng), c.M4y += jitter(rng);
        }
        // The differences always come from the default places, so on jittered frames the curves no
        // longer meet in exactly one common point, and the comparison also covers inconsistent
        // input.
        const auto s = exact_differences(kDefault, {coord(rng), coord(rng)});
        const double t = thresholds[i % 6];
        const auto args = five_pairings(c, s);
        for (const auto& a : args) {
            const auto got =
                cross_point(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], t);
            const auto want = reference::cross_point(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],
                                                     a[8], a[9], t);
            // Agreement on whether a result exists comes first; it makes dereferencing want safe
            // once got is known to hold a point.
            ASSERT_EQ(got.has_value(), want.has_value()) << i;
            if (got) {
                ASSERT_TRUE(same_bits(got->x, want->x) && same_bits(got->y, want->y)) << i;
            }
        }
    }
}

// Folds every bit of a result into one number.
struct BitHash {
    std::uint64_t value = 14695981039346656037ull;  // FNV-1a
    void add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            // Takes the word's bytes by shifting, lowest first, so the machine's byte order does
            // not matter. The multiplication wraps modulo 2^64, which is well defined for unsigned
            // numbers.
            value ^= (word >> (8 * i)) & 0xff;
            value *= 1099511628211ull;
        }
    }
};

// Recorded from the search before it was sped up: any change to the bits of any result, or to
// which frames have one, shows here. Frames as a target sends them (path differences in whole
// timer counts), microphones off their nominal places, every pairing and several thresholds.
TEST(CrossPoint, gives_the_recorded_bits_on_many_frames) {
    std::mt19937 rng(2019);
    std::uniform_real_distribution<double> coord(-150, 150);
    std::uniform_real_distribution<double> jitter(-2, 2);
    // Speed in mm per second divided by counts per second; a rate of 16 MHz, for example, would
    // give about 0.0214 mm per count.
    const double count_mm = 343000.0 / kDefaultTimerRate;  // sound's way in one timer count
    auto counted = [&](double mm) { return std::round(mm / count_mm) * count_mm; };
    const double thresholds[] = {0.05, 0.1, 0.2, 0.4};
    testing::ConsoleCapture console;  // widening lines
    BitHash hash;
    int found = 0, missing = 0;
    for (int i = 0; i < 8000; ++i) {
        CalibrationRecord c = kDefault;
        c.M1x += jitter(rng), c.M1y += jitter(rng), c.M2x += jitter(rng), c.M2y += jitter(rng);
        c.M3x += jitter(rng), c.M3y += jitter(rng), c.M4x += jitter(rng), c.M4y += jitter(rng);
        // Values in a braced list are evaluated in order, so x is drawn before y. Plain function
        // arguments have no such order, and a swap would change the recorded hash.
        auto s = exact_differences(kDefault, {coord(rng), coord(rng)});
        // Each difference is rounded on its own, so S12 + S23 need not equal S13 any more.
        for (double* d : {&s.S12, &s.S13, &s.S14, &s.S23, &s.S24, &s.S34}) *d = counted(*d);
        const double t = thresholds[i % 4];
        const auto args = five_pairings(c, s);
        for (const auto& a : args) {
            const auto p =
                cross_point(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], t);
            // Presence is hashed for every call, so a result that moves from one frame to another
            // changes the hash even if the totals stay the same.
            hash.add(p.has_value());
            if (p) {
                hash.add(std::bit_cast<std::uint64_t>(p->x));
                hash.add(std::bit_cast<std::uint64_t>(p->y));
                ++found;
            } else {
                ++missing;
            }
        }
    }
    // Both counts add up to 8000 frames times 5 pairings = 40000. If they hold and only the hash
    // differs, the same number of results exists but some bits or places changed.
    EXPECT_EQ(found, 39058);
    EXPECT_EQ(missing, 942);
    // The value depends on the seed, the order of the draws, the order of the pairings and the
    // order of the add calls. Changing any of these needs a new recording, and so may another
    // standard library, whose distributions can yield other numbers.
    EXPECT_EQ(hash.value, 5202145754693299286u);
}

// Squares compared as their roots would be: neighbouring doubles (whose roots often tie),
// values a hair apart, zero, infinity and not-a-number.
TEST(RootCompare, answers_as_the_roots_do) {
    std::vector<double> values{0.0,
                               std::numeric_limits<double>::denorm_min(),
                               1e-300,
                               1.0,
                               2.0,
                               1e-6,
                               4.84e2,
                               1e12,
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> square(0, 40000);
    std::uniform_real_distribution<double> gap_exponent(-17, -10);
    for (int i = 0; i < 2000; ++i) {
        const double a = square(rng);
        values.push_back(a);
        // The relative gap lies between 1e-17 and 1e-10. At the small end it vanishes when added
        // to 1, so this value can equal a itself.
        values.push_back(a * (1 + std::pow(10.0, gap_exponent(rng))));
        values.push_back(std::nextafter(a, 1e9));
        values.push_back(std::nextafter(std::nextafter(a, 1e9), 1e9));
        values.push_back(std::nextafter(a, 0.0));
    }
    int tied_roots = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // Every value against its neighbours in the list, both ways round.
        for (size_t j = i >= 5 ? i - 5 : 0; j < std::min(values.size(), i + 6); ++j) {
            const double a = values[i], b = values[j];
            ASSERT_EQ(search_detail::root_less(a, b), std::sqrt(a) < std::sqrt(b)) << a << " " << b;
            ASSERT_EQ(search_detail::root_less_equal(a, b), std::sqrt(a) <= std::sqrt(b))
                << a << " " << b;
            // Each pair is visited both ways round, but a < b holds in only one of them, so a tie
            // is counted once.
            tied_roots += a < b && std::sqrt(a) == std::sqrt(b);
        }
    }
    EXPECT_GT(tied_roots, 1000);  // the close cases were really there
}

TEST(LinEstimate, decisions_match_the_plain_transcription) {
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> coord(-50, 50);
    auto pair = [&] {
        return CandidatePair{Point{coord(rng), coord(rng)}, Point{coord(rng), coord(rng)}};
    };
    for (int i = 0; i < 5000; ++i) {
        // The points lie on no curve at all; the comparison is only about the choices made from
        // them.
        const auto P1 = pair(), P1p = pair(), P1n = pair(), P2 = pair(), P2p = pair(), P2n = pair();
        const auto got = lin_estimate(P1, P1p, P1n, P2, P2p, P2n);
        const auto want = reference::lin_estimate(P1, P1p, P1n, P2, P2p, P2n);
        ASSERT_EQ(got.direction, want.direction);
        ASSERT_EQ(got.pairing, want.pairing);
        ASSERT_EQ(got.closer_curve, want.closer_curve);
        ASSERT_TRUE(same_bits(got.x, want.x) && same_bits(got.y, want.y));
    }
}

TEST(LinEstimate, steers_towards_the_secant_crossing) {
    // First branch probes along y = x, second along y = -x + 4: the secants cross at (2, 2).
    const CandidatePair P1{Point{0, 0}, Point{50, -50}};
    const CandidatePair P1p{Point{1, 1}, Point{50, -50}};
    const CandidatePair P1n{Point{-1, -1}, Point{50, -50}};
    const CandidatePair P2{Point{0.5, 3.5}, Point{-60, -60}};
    const CandidatePair P2p{Point{1.5, 2.5}, Point{-60, -60}};
    const CandidatePair P2n{Point{-0.5, 4.5}, Point{-60, -60}};
    const auto e = lin_estimate(P1, P1p, P1n, P2, P2p, P2n);
    EXPECT_EQ(e.pairing, 0);
    EXPECT_NEAR(e.x, 2, 1e-12);
    EXPECT_NEAR(e.y, 2, 1e-12);
    // Both p probes are nearer to (2, 2) than the n probes: 1.414 against 4.243 on the first
    // branch, 0.707 against 3.536 on the second.
    EXPECT_EQ(e.direction, "pp");
    // Nearest probes: (1, 1) at 1.414, (1.5, 2.5) at 0.707.
    EXPECT_EQ(e.closer_curve, "P2");
}

TEST(LinEstimate, a_vertical_secant_gives_nn_and_P2) {
    const CandidatePair P1{Point{0, 0}, Point{9, 9}};
    const CandidatePair P1p{Point{0, 1}, Point{9, 9}};
    const CandidatePair P1n{Point{0, -1}, Point{9, 9}};  // vertical
    const CandidatePair P2{Point{1, 0}, Point{9, 9}};
    const CandidatePair P2p{Point{2, 1}, Point{9, 9}};
    const CandidatePair P2n{Point{0, -1}, Point{9, 9}};
    const auto e = lin_estimate(P1, P1p, P1n, P2, P2p, P2n);
    EXPECT_FALSE(std::isfinite(e.x) && std::isfinite(e.y));
    EXPECT_EQ(e.direction, "nn");
    EXPECT_EQ(e.closer_curve, "P2");
}

TEST(LinEstimate, equal_pairings_take_the_earlier) {
    const CandidatePair same{Point{0, 0}, Point{0, 0}};
    const CandidatePair P2{Point{1, 0}, Point{3, 0}};
    // Both candidates of the first branch coincide, so pairings 0 and 1 tie at distance 1.
    EXPECT_EQ(lin_estimate(same, same, same, P2, P2, P2).pairing, 0);
    const CandidatePair P2b{Point{3, 0}, Point{1, 0}};
    // Now the second candidate of P2 is nearer, at 1 against 3, so pairings 2 and 3 tie and 2 must
    // win.
    EXPECT_EQ(lin_estimate(same, same, same, P2b, P2b, P2b).pairing, 2);
}

TEST(DistPoints, is_the_smallest_of_the_four_distances) {
    const CandidatePair P1{Point{0, 0}, Point{10, 0}};
    // Two of the distances are 5: (0, 0) to (0, 5), and (10, 0) to (13, 4) as the root of 9 + 16.
    // The next line moves the first point to 7 away, so 5 must come from the second.
    EXPECT_DOUBLE_EQ(dist_points(P1, {Point{0, 5}, Point{13, 4}}), 5.0);
    EXPECT_DOUBLE_EQ(dist_points(P1, {Point{-7, 0}, Point{13, 4}}), 5.0);
    EXPECT_DOUBLE_EQ(dist_points(P1, {Point{-7, 0}, Point{10, 0}}), 0.0);
}

TEST(ErrorEstimate, is_the_mean_distance_from_the_mean_point) {
    const Point o{0, 0};
    EXPECT_EQ(error_estimate({3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}), 0.0);
    // The mean point is (0.4, 0), so the distances are 1.6 once and 0.4 four times: 3.2 / 5 =
    // 0.64.
    EXPECT_NEAR(error_estimate(o, {2, 0}, o, o, o), 0.64, 1e-12);
    EXPECT_NEAR(error_estimate({2, 0}, o, o, o, o), 0.64, 1e-12);
    // A square around its centre with the centre itself: four of 1 and one of 0.
    EXPECT_NEAR(error_estimate({1, 0}, {0, 1}, {-1, 0}, {0, -1}, o), 0.8, 1e-12);
}

}  // namespace
}  // namespace halvik

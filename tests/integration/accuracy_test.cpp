// Location accuracy end to end: shots fired on the virtual target, carried over a real
// pseudo-terminal, read by the station's intake and located by its pipeline; and the
// locator's arithmetic over thousands of shots of the target's physical model, against the
// limit that the timer's counts set.

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>

#include "intake_fixture.h"
#include "location/locate_frame.h"
#include "shot_physics.h"
#include "support/synthetic_frame.h"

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
    const std::array<double, 4> d = microphone_distances(c, x, y);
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
        const FirmwareFamily family = *firmware_family(mw.target.fw_version);
        for (int i = 0; i < shots; ++i) {
            const double x = position(random), y = position(random);
            const std::size_t before = window.shots.size();
            const int received = mw.target.received_shots_counter;
            const double margin = limit_margin(mw.target.cal_data()[0], family, x, y);
            target->shot(x, y);
            if (margin < 0.5) {
                // Beyond (or at) the limits: the frame arrives, and is refused unless it is
                // close enough to the limit for the counts' rounding to let it pass.
                EXPECT_TRUE(
                    poll_until([&] { return mw.target.received_shots_counter > received; }));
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
    ASSERT_DOUBLE_EQ(mw.target.f, 16'000'000.0);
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
    EXPECT_EQ(mw.target.good_shots_counter, a.located);
    EXPECT_EQ(mw.target.received_shots_counter, 200);
    EXPECT_TRUE(target->wait_for("e", 200, 2.0));
}

TEST_F(LocationAccuracy, two_hundred_shots_at_2_mhz_are_located_within_the_coarser_counts) {
    connect(1500);
    ASSERT_DOUBLE_EQ(mw.target.f, 2'000'000.0);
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

// --- The locator against the timer's limit -------------------------------------------------

struct LongPoint {
    long double x = 0;
    long double y = 0;
};

// The exact crossing of |p - a| - |p - b| = sab and |p - c| - |p - d| = scd, by Newton in long
// double from `start`: the best any locator can do with the quantised path differences.
LongPoint exact_crossing(LongPoint a, LongPoint b, long double sab, LongPoint c, LongPoint d,
                         long double scd, LongPoint start) {
    auto dist = [](LongPoint p, LongPoint q) { return std::hypot(p.x - q.x, p.y - q.y); };
    LongPoint p = start;
    for (int i = 0; i < 50; ++i) {
        const long double pa = dist(p, a), pb = dist(p, b), pc = dist(p, c), pd = dist(p, d);
        const long double f1 = pa - pb - sab, f2 = pc - pd - scd;
        const long double j11 = (p.x - a.x) / pa - (p.x - b.x) / pb;
        const long double j12 = (p.y - a.y) / pa - (p.y - b.y) / pb;
        const long double j21 = (p.x - c.x) / pc - (p.x - d.x) / pd;
        const long double j22 = (p.y - c.y) / pc - (p.y - d.y) / pd;
        const long double det = j11 * j22 - j12 * j21;
        const long double dx = (f1 * j22 - f2 * j12) / det;
        const long double dy = (j11 * f2 - j21 * f1) / det;
        p.x -= dx;
        p.y -= dy;
        if (std::hypot(dx, dy) < 1e-15L) break;
    }
    return p;
}

// Difference of two captures in counts, unwrapped across the timer's period.
long double count_difference(std::uint16_t ti, std::uint16_t tj) {
    long double d = static_cast<long double>(ti) - static_cast<long double>(tj);
    if (d > sim::kTimerWrap / 2) d -= sim::kTimerWrap;
    if (d < -sim::kTimerWrap / 2) d += sim::kTimerWrap;
    return d;
}

struct ErrorFigures {
    double rms = 0;
    double max = 0;
};

struct ModelShot {
    Point truth;
    LongPoint limit;     // exact crossing of the quantised hyperbolas
    LocateResult plain;  // the station's locator as specified
    LocateResult precise;
};

// Shots uniform in +-80 mm through the target's physics, a random timer start each, 22 C,
// default calibration; each located both ways by the station's own arithmetic.
std::vector<ModelShot> model_shots(std::uint16_t version, int count, std::uint32_t seed) {
    const CalibrationRecord cal;
    const double rate = timer_rate_for_version(version, kDefaultTimerRate);
    const std::uint16_t temp = sim::temperature_reading(cal, 22.0);
    const long double mm_per_count = sim::sound_speed(cal, temp) * 1000.0L / rate;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> position(-80.0, 80.0);
    std::uniform_real_distribution<double> timer_start(0.0, sim::kTimerWrap);
    std::vector<ModelShot> shots;
    for (int i = 0; i < count; ++i) {
        ModelShot shot;
        shot.truth = {position(random), position(random)};
        const auto captures =
            sim::shot_captures(cal, shot.truth.x, shot.truth.y, temp, rate, timer_start(random));
        const long double s13 = count_difference(captures[0], captures[2]) * mm_per_count;
        const long double s24 = count_difference(captures[1], captures[3]) * mm_per_count;
        shot.limit = exact_crossing({cal.M1x, cal.M1y}, {cal.M3x, cal.M3y}, s13, {cal.M2x, cal.M2y},
                                    {cal.M4x, cal.M4y}, s24, {shot.truth.x, shot.truth.y});
        LocateInput in;
        in.captures = captures;
        in.temp = temp;
        in.cal = cal;
        in.fw_version = version;
        in.f = rate;
        shot.plain = locate_frame(in);
        in.precise = true;
        shot.precise = locate_frame(in);
        shots.push_back(shot);
    }
    return shots;
}

ErrorFigures figures(const std::vector<double>& errors) {
    ErrorFigures f;
    for (double e : errors) {
        f.rms += e * e;
        f.max = std::max(f.max, e);
    }
    f.rms = errors.empty() ? 0 : std::sqrt(f.rms / static_cast<double>(errors.size()));
    return f;
}

struct LimitCase {
    std::uint16_t version;
    const char* name;
    double rms_ratio;  // precise RMS at most this many times the limit's RMS
    std::optional<double> max_ratio;
};

TEST(LocatorAgainstTheTimersLimit, precise_location_reaches_the_quantisation_limit) {
    console::Sink previous = console::set_sink([](const std::string&) {});
    for (const LimitCase& c : {LimitCase{20, "16 MHz (family 0)", 1.1, 1.5},
                               LimitCase{1500, "2 MHz (family 1)", 1.05, std::nullopt}}) {
        const auto shots = model_shots(c.version, 2500, 18);
        std::vector<double> plain, precise, limit;
        int refused = 0;
        for (const ModelShot& shot : shots) {
            const Located* p = shot.precise.located();
            const Located* q = shot.plain.located();
            ASSERT_EQ(p == nullptr, q == nullptr) << c.name;
            if (p == nullptr) {
                // Only the corners beyond the 16 MHz target's diagonal limit are refused.
                EXPECT_EQ(shot.precise.refused()->kind, Refusal::implausible) << c.name;
                ++refused;
                continue;
            }
            EXPECT_TRUE(p->refined) << c.name;
            const Point t = shot.truth;
            plain.push_back(std::hypot(q->position.x - t.x, q->position.y - t.y));
            precise.push_back(std::hypot(p->position.x - t.x, p->position.y - t.y));
            limit.push_back(
                static_cast<double>(std::hypot(shot.limit.x - t.x, shot.limit.y - t.y)));
        }
        const ErrorFigures a = figures(plain), b = figures(precise), l = figures(limit);
        std::printf(
            "%s: %zu shots located, %d refused corners; search RMS %.4f mm (max %.4f), "
            "precise RMS %.4f mm (max %.4f), limit RMS %.4f mm (max %.4f), ratio %.3f "
            "(max %.3f)\n",
            c.name, precise.size(), refused, a.rms, a.max, b.rms, b.max, l.rms, l.max,
            b.rms / l.rms, b.max / l.max);
        EXPECT_GE(precise.size(), 2000u) << c.name;
        EXPECT_LE(b.rms, c.rms_ratio * l.rms) << c.name;
        if (c.max_ratio) {
            EXPECT_LE(b.max, *c.max_ratio * l.max) << c.name;
        }
        // The plain search is the specified locator: refining must not be a no-op.
        EXPECT_LT(b.rms, a.rms) << c.name;
    }
    console::set_sink(std::move(previous));
}

// Shares of shots whose true position lies inside the 68 % and 95 % regions of their covariance.
struct Coverage {
    double inside_68 = 0;
    double inside_95 = 0;
    int shots = 0;
};

Coverage coverage(const std::vector<ModelShot>& shots, bool precise) {
    Coverage c;
    int in68 = 0, in95 = 0;
    for (const ModelShot& shot : shots) {
        const Located* located = (precise ? shot.precise : shot.plain).located();
        if (located == nullptr) continue;
        EXPECT_TRUE(located->covariance);
        if (!located->covariance) continue;
        const double r = located->covariance->mahalanobis(shot.truth.x - located->position.x,
                                                          shot.truth.y - located->position.y);
        in68 += r <= kRadius68;
        in95 += r <= kRadius95;
        ++c.shots;
    }
    c.inside_68 = static_cast<double>(in68) / c.shots;
    c.inside_95 = static_cast<double>(in95) / c.shots;
    return c;
}

TEST(LocatorAgainstTheTimersLimit,
     the_uncertainty_regions_hold_the_true_position_as_often_as_they_say) {
    console::Sink previous = console::set_sink([](const std::string&) {});
    for (const LimitCase& c : {LimitCase{20, "16 MHz (family 0)", 1.1, 1.5},
                               LimitCase{1500, "2 MHz (family 1)", 1.05, std::nullopt}}) {
        const auto shots = model_shots(c.version, 20000, 19);
        const Coverage precise = coverage(shots, true);
        const Coverage plain = coverage(shots, false);
        std::printf(
            "%s: true position inside the 68 %% region for %.1f %% of %d shots, inside the 95 %% "
            "region for %.1f %%; without precise location %.1f %% and %.1f %%\n",
            c.name, 100 * precise.inside_68, precise.shots, 100 * precise.inside_95,
            100 * plain.inside_68, 100 * plain.inside_95);
        EXPECT_NEAR(precise.inside_68, 0.68, 0.05) << c.name;
        EXPECT_NEAR(precise.inside_95, 0.95, 0.03) << c.name;
        // The search's tolerance widens the regions: they may be generous, never too small.
        EXPECT_GE(plain.inside_68, 0.63) << c.name;
        EXPECT_GE(plain.inside_95, 0.92) << c.name;
    }
    console::set_sink(std::move(previous));
}

}  // namespace
}  // namespace halvik::testing

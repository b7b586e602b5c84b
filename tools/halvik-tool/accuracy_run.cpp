/*
 * Fires simulated shots at known points, locates each one and sums up how far the results lie from
 * the truth. A single shooter carries the options, face, timer rate, temperature reading and
 * random engine through two passes, first over random points and then over a regular grid. The
 * random pass yields the error figures, the refusals and the share of differing decimal scores,
 * while the grid yields only its map and the refused area. Both passes draw from the same engine,
 * so the shot count also shifts the timer starts that the grid gets.
 */
#include "accuracy_run.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include "core/console.h"
#include "faces/target_face.h"
#include "location/five_crossings.h"
#include "location/locate_frame.h"
#include "location/refine.h"
#include "protocol/firmware.h"
#include "session/score_rules.h"
#include "shot_physics.h"

namespace halvik::tool {
namespace {

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Keeps references to the options and the face, so both must outlive it.
struct Shooter {
    const AccuracyOptions& options;
    const TargetFace& face;
    double rate;
    std::uint16_t temp;
    std::mt19937 random;
    std::uniform_real_distribution<double> timer_start{0.0, sim::kTimerWrap};

    // The same rate and temperature reading go into the simulated captures and into the locator's
    // input, so neither adds an error of its own. A shot that yields differences but no location
    // can still carry a limit.
    AccuracyShot fire(Point truth) {
        const CalibrationRecord& cal = options.cal;
        AccuracyShot shot;
        shot.truth = truth;
        LocateInput in;
        in.captures = sim::shot_captures(cal, truth.x, truth.y, temp, rate, timer_start(random));
        in.temp = temp;
        in.cal = cal;
        in.fw_version = options.fw_version;
        in.f = rate;
        in.precise = options.precise;
        const LocateResult result = locate_frame(in);
        if (result.differences) {
            // The best any locator can do with these counts: the exact crossing, found by
            // Newton from the true point.
            const auto equations = main_equations(cal, *result.differences);
            if (const auto exact = refine_crossing(equations[0], equations[1], truth, 10)) {
                shot.limit = exact->position;
            }
        }
        if (const Located* located = result.located()) {
            shot.located = located->position;
            // Both scores pass through the same rounding, so the exact comparison below sees a
            // change of the shown decimal and not a tiny floating-point difference.
            const double own = round_one_decimal(face.return_score(truth.x, truth.y).score);
            const double got = round_one_decimal(
                face.return_score(located->position.x, located->position.y).score);
            shot.decimal_differs = own != got;
        }
        return shot;
    }
};

// Expects errors that are not negative, since the maximum starts at 0. Errors of 3 and 4 give a
// mean of 3.5 and an rms of sqrt(25 / 2), about 3.54; an empty list leaves all figures at 0.
ErrorStats stats(const std::vector<double>& errors) {
    ErrorStats s;
    double sum = 0, squares = 0;
    for (double e : errors) {
        s.max = std::max(s.max, e);
        sum += e;
        squares += e * e;
    }
    s.count = static_cast<int>(errors.size());
    if (s.count > 0) {
        s.mean = sum / s.count;
        s.rms = std::sqrt(squares / s.count);
    }
    return s;
}

}  // namespace

// The option checks come before the console sink is replaced, so a rejected option leaves the
// console as it was.
AccuracyRun measure_accuracy(const AccuracyOptions& options) {
    const auto family = firmware_family(options.fw_version);
    if (!family) {
        throw std::invalid_argument("firmware version " + std::to_string(options.fw_version) +
                                    " is in no family");
    }
    const auto face = make_face(options.face);
    if (!face) throw std::invalid_argument("no face " + options.face);
    if (!family->side_crossings) {
        throw std::invalid_argument("supersonic targets time the bullet, not only the sound");
    }
    // The locator's notes (a widening search now and then) would drown the figures.
    auto previous = console::set_sink([](const std::string&) {});

    AccuracyRun run;
    run.timer_rate = timer_rate_for_version(options.fw_version, kDefaultTimerRate);
    Shooter shooter{options, *face, run.timer_rate,
                    sim::temperature_reading(options.cal, options.temperature),
                    std::mt19937(options.seed)};

    std::uniform_real_distribution<double> coordinate(-kAccuracyHalfSide, kAccuracyHalfSide);
    std::vector<double> located_errors, limit_errors;
    int differing = 0;
    for (int i = 0; i < options.shots; ++i) {
        // Braces fix the order of the two draws, x before y; the shot then draws its timer start
        // from the same engine.
        const Point truth{coordinate(shooter.random), coordinate(shooter.random)};
        AccuracyShot shot = shooter.fire(truth);
        if (shot.located) {
            located_errors.push_back(distance(*shot.located, truth));
            // Refused shots stay out of the limit too, so that both figures describe located
            // shots.
            if (shot.limit) limit_errors.push_back(distance(*shot.limit, truth));
            differing += shot.decimal_differs;
        } else {
            ++run.refused;
        }
        run.random.push_back(shot);
    }
    run.located = stats(located_errors);
    run.limit = stats(limit_errors);
    run.decimal_differ_share =
        located_errors.empty()
            ? 0
            : static_cast<double>(differing) / static_cast<double>(located_errors.size());

    // The added 1 counts both edges: 160 / 5 + 1 = 33 points a side, 1089 in all.
    run.grid_side = static_cast<int>(2 * kAccuracyHalfSide / kAccuracyGridStep) + 1;
    int refused_points = 0;
    for (int row = 0; row < run.grid_side; ++row) {
        for (int column = 0; column < run.grid_side; ++column) {
            const Point truth{-kAccuracyHalfSide + column * kAccuracyGridStep,
                              -kAccuracyHalfSide + row * kAccuracyGridStep};
            AccuracyShot shot = shooter.fire(truth);
            refused_points += !shot.located;
            run.grid.push_back(shot);
        }
    }
    const double side = 2 * kAccuracyHalfSide;
    // Each grid point stands for an equal share of the 25600 mm^2, about 23.5, so 11 refused
    // points give about 259.
    run.refused_area = side * side * refused_points / static_cast<double>(run.grid.size());
    console::set_sink(std::move(previous));
    return run;
}

}  // namespace halvik::tool

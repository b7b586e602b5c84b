/*
 * Fits a calibration record by coordinate sweeps: each sweep varies one parameter, solves the
 * whole shot group once per trial value and keeps the best value before the next parameter is
 * tried. The distance fit scores a trial by its pair distances against the measured ones, the
 * other fit by the group's self deviation. A round ends with a fresh solve of the current values,
 * which decides between stopping and another round with halved steps. A caller can pass one trial
 * pool to several fits.
 */
#include "calibration/optimiser.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/console.h"

namespace halvik {
namespace {

// The eight microphone coordinates in sweep order: M1x, M1y, M2x, M2y, M3x, M3y, M4x, M4y.
constexpr std::array<double CalibrationRecord::*, 8> kCoordinates = {
    &CalibrationRecord::M1x, &CalibrationRecord::M1y, &CalibrationRecord::M2x,
    &CalibrationRecord::M2y, &CalibrationRecord::M3x, &CalibrationRecord::M3y,
    &CalibrationRecord::M4x, &CalibrationRecord::M4y};

// An error that is not a number would never pass a stop test and the fit would never end.
double checked(double error) {
    if (std::isnan(error)) {
        throw CalibrationFailed("the fit error is not a number");
    }
    return error;
}

// Pairs are compared by index alone, so the rows of `measured` must follow the order of the frames
// in `raw`. Only a difference in size is noticed, and it ends the fit.
DistanceComparison distance_comparison(const CaptureRows& raw, const CalibrationRecord& cal,
                                       double f, double treshold, const DistanceMatrix& measured) {
    const auto located = calc_all_shots(raw, cal, f, treshold, SolveMode::MAIN);
    const auto comparison = compare_distances(calc_distances(located.main), measured);
    if (!comparison) {
        throw CalibrationFailed("the measured distances do not belong to this group");
    }
    checked(comparison->error);
    return *comparison;
}

double self_deviation(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                      double treshold) {
    return checked(calc_all_shots(raw, cal, f, treshold, SolveMode::ALL).self_deviation);
}

// Tries `count` values of the parameter from `first_offset` steps below its current value
// upwards, each scored by `error_of` (a trial calibration in, its error out); keeps the value with
// the smallest error, the first on ties. The trials run side by side on `pool`; the winner is
// picked in trial order, so the result is the one-by-one result.
template <typename ErrorOf>
void sweep(TrialPool& pool, CalibrationRecord& current, double CalibrationRecord::*parameter,
           double step, int count, int first_offset, const ErrorOf& error_of) {
    const double start = current.*parameter;
    std::vector<double> values(static_cast<std::size_t>(count));
    std::vector<double> errors(values.size());
    for (int k = 0; k < count; ++k) {
        // With 20 trials, 10 of them below, a start of 340 and a step of 1, the values run from
        // 330 to 349. Trial 10 is the start itself, so a sweep does not end with a worse value
        // than it began with.
        values[static_cast<std::size_t>(k)] = start + (k - first_offset) * step;
    }
    // Each trial changes its own copy and writes its own slot of `errors`, and `current` is only
    // read until the run is over, so the trials need no lock.
    pool.run(values.size(), [&](std::size_t k) {
        CalibrationRecord trial = current;
        trial.*parameter = values[k];
        errors[k] = error_of(trial);
    });
    double best_value = start;
    double best_error = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (errors[k] < best_error) {
            best_error = errors[k];
            best_value = values[k];
        }
    }
    current.*parameter = best_value;
}

std::string values_text(const CalibrationRecord& cal) {
    std::string text = "[";
    const auto values = cal.values();
    for (size_t i = 0; i < values.size(); ++i) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s%g", i ? ", " : "", values[i]);
        text += buffer;
    }
    return text + "]";
}

}  // namespace

CalibrationRecord calibrate(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                            double treshold, const DistanceMatrix& measured, double init_sweep,
                            FitMode mode, unsigned threads) {
    TrialPool pool(threads);
    return calibrate(raw, cal, f, treshold, measured, init_sweep, mode, pool);
}

CalibrationRecord calibrate(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                            double treshold, const DistanceMatrix& measured, double init_sweep,
                            FitMode mode, TrialPool& pool) {
    constexpr int kTrials = 20;
    constexpr int kBelow = 10;  // trials below the current value; the eleventh is the value
    if (raw.size() < 2) {
        throw CalibrationFailed("a distance fit needs at least two shots");
    }
    CalibrationRecord current = cal;
    // A width of 20 mm gives first-round steps of 1 mm from -10 to +9; 0.5 mm gives steps of 0.025
    // mm.
    double coordinate_step = init_sweep / kTrials;
    double speed_step = 1;
    // The line fitted by the last comparison is reported when the fit ends.
    DistanceComparison last;
    // Solves with the current values and remembers the fitted line. It is called between sweeps,
    // while the parallel trials use `trial_error`, which leaves `last` alone; the reported line
    // therefore belongs to the values that are returned.
    auto error_now = [&] {
        last = distance_comparison(raw, current, f, treshold, measured);
        return last.error;
    };
    auto trial_error = [&](const CalibrationRecord& trial) {
        return distance_comparison(raw, trial, f, treshold, measured).error;
    };
    auto report_regression = [&] {
        console::printf("Regression parameters %.4f %.4f", last.slope, last.intercept);
    };

    console::printf("Error at start %.1fmm", error_now());
    double best_so_far = 1000;
    while (true) {
        sweep(pool, current, &CalibrationRecord::v, speed_step, kTrials, kBelow, trial_error);
        console::printf("Best v : %.1f", current.v);
        const double after_v = error_now();
        console::printf("error after v: %.2f", after_v);
        // Mode V ends after this single sweep, so the speed is found to one step of 1. In mode ALL
        // an error below 0.1 mm ends the fit before this round touches the coordinates.
        if (after_v < 0.1 || mode == FitMode::V) {
            report_regression();
            return current;
        }

        for (size_t i = 0; i < kCoordinates.size(); ++i) {
            sweep(pool, current, kCoordinates[i], coordinate_step, kTrials, kBelow, trial_error);
            console::printf("Best %d: %.1f", static_cast<int>(i), current.*kCoordinates[i]);
        }
        const double error = error_now();
        console::printf("Error after round %.3fmm", error);
        // Stops when the round gained less than 0.01 mm: after 0.500, a round at 0.495 ends the
        // fit and one at 0.480 goes on.
        if (best_so_far - error < 0.01 || error < 0.05) {
            console::line("Optimum found");
            break;
        }
        best_so_far = error;
        // The same number of trials now covers half the range at twice the resolution: the speed
        // offsets go from -10..+9 to -5..+4.5.
        coordinate_step /= 2;
        speed_step /= 2;
    }
    report_regression();
    return current;
}

CalibrationRecord min_self_dev(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                               double treshold, double init_sweep, unsigned threads) {
    TrialPool pool(threads);
    return min_self_dev(raw, cal, f, treshold, init_sweep, pool);
}

// Runs like the distance fit but without the speed sweep, and with ten trials per coordinate: a
// width of 20 mm gives steps of 2 mm from -10 to +8.
CalibrationRecord min_self_dev(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                               double treshold, double init_sweep, TrialPool& pool) {
    constexpr int kTrials = 10;
    constexpr int kBelow = 5;
    CalibrationRecord current = cal;
    auto trial_error = [&](const CalibrationRecord& trial) {
        return self_deviation(raw, trial, f, treshold);
    };
    auto error_now = [&] { return trial_error(current); };

    console::line("Parameters to error calc 2 " + values_text(current));
    console::printf("Initial self error in min self dev function: %.2f", error_now());
    double step = init_sweep / kTrials;
    double best_so_far = 1000;
    while (true) {
        for (size_t i = 0; i < kCoordinates.size(); ++i) {
            sweep(pool, current, kCoordinates[i], step, kTrials, kBelow, trial_error);
            console::printf("Best %d: %.1f", static_cast<int>(i), current.*kCoordinates[i]);
        }
        const double error = error_now();
        console::printf("Error after round %.3fmm", error);
        // These limits are coarser than those of the distance fit: going from 0.50 to 0.42 changes
        // the error by 0.08, less than 0.1, so that round is the last.
        if (std::fabs(error - best_so_far) < 0.1 || error < 0.15) {
            console::line("solution found");
            break;
        }
        best_so_far = error;
        step /= 2;
    }
    return current;
}

}  // namespace halvik

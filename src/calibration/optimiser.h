#pragma once
// Fitting a target's calibration to a shot group: the distance fit against measured hole
// distances and the self-deviation fit that needs no measurement. Both are coordinate sweeps
// over the eight microphone coordinates (the distance fit also over the sound speed); every
// trial value is one batch solve of the whole group.

#include "calibration/batch_solve.h"
#include "calibration/distance_match.h"
#include "calibration/trial_pool.h"
#include "core/models.h"

namespace halvik {

enum class FitMode {
    ALL,  // sound speed, then the microphone coordinates
    V,    // sound speed only
};

// Sweep widths of the microphone coordinates, mm.
inline constexpr double kTightSweep = 0.5;  // firmware family 0
inline constexpr double kLooseSweep = 20;   // other families

// Both fits evaluate the trial values of a sweep on `threads` threads, or on the threads of a
// pool the caller keeps for several fits; the result, the console lines and any failure are the
// same, bit for bit, as with one thread.

// Distance fit: minimises the mean absolute difference between located and `measured` pair
// distances. Returns `cal` with the fitted coordinates and sound speed. Throws
// CalibrationFailed (a failing batch, a measured matrix of another size, fewer than two shots).
CalibrationRecord calibrate(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                            double treshold, const DistanceMatrix& measured, double init_sweep,
                            FitMode mode, unsigned threads = default_fit_threads());
CalibrationRecord calibrate(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                            double treshold, const DistanceMatrix& measured, double init_sweep,
                            FitMode mode, TrialPool& pool);

// Self-deviation fit: minimises the mean self deviation of the group. Returns `cal` with the
// fitted coordinates; the sound speed is kept. Throws CalibrationFailed.
CalibrationRecord min_self_dev(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                               double treshold, double init_sweep,
                               unsigned threads = default_fit_threads());
CalibrationRecord min_self_dev(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                               double treshold, double init_sweep, TrialPool& pool);

}  // namespace halvik

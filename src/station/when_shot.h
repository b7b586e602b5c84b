#pragma once
// Shot acceptance: one frame from a target becomes an accepted shot, a recorded miss, or
// nothing. Runs inside the poll tick while a shooting window is open.

#include <cstdint>
#include <stdexcept>

#include "core/clock.h"
#include "core/main_window.h"

namespace halvik {

// The frame holds a shot, but no position can be found for it (no main crossing, no bullet
// speed or Mach angle). The poll shows "Cannot detect shot".
class ShotNotDetected : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Acknowledges the frame on the target's port, then filters, locates and hands the shot to the
// session and the shooting window. Throws BadShot for an implausible frame or a target in no
// firmware family, ShotNotDetected when no position is found, SerialError from the port.
void when_shot(MainWindow& mw, Clock& clock, std::uint16_t ICR1, std::uint16_t ICR3,
               std::uint16_t ICR4, std::uint16_t ICR5, int temp, int target);

}  // namespace halvik

/*
 * Adapts a decoded frame to when_shot; the window and clock are captured by reference and must
 * outlive the handler.
 */
#include "station/shot_handler.h"

#include "station/when_shot.h"

namespace halvik {

ShotHandler when_shot_handler(MainWindow& mw, Clock& clock) {
    return [&mw, &clock](const ShotFrame& frame, int target) {
        when_shot(mw, clock, frame.ICR1, frame.ICR3, frame.ICR4, frame.ICR5, frame.temp, target);
    };
}

}  // namespace halvik

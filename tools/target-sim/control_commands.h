#pragma once
// The virtual target's control language, one command per line (the executable reads them from
// standard input):
//   shot X Y            a shot at X, Y mm        late           ten zero bytes
//   ghost               zero captures            duplicate      the last frame again
//   double X1 Y1 X2 Y2  two frames in one write  partial N      the first N (< 10) bytes of a frame
//   oversize N          N bytes of rubbish       raw HEX        the bytes as given ("0A1B...")
//   vanish [SECONDS]    the device disappears    back           the device returns
//   restart [SECONDS]   power lost: vanishes, forgets window, light, threshold and frames
//   lose-acks N         the next N acknowledges are lost on the way
//   version N           firmware version         temp C         temperature in degrees C
//   delay SECONDS       answer late              silent on|off  answer nothing
//   garbage on|off      answer rubbish           store on|off   keep an uploaded calibration
//   probe-reply BYTE    answer "q" with BYTE     auto SECONDS   automatic groups (0: off)
//   mics A B C D        microphone status bytes  status         what the target holds
//   quit                stop the executable

#include <string>

#include "shot_physics.h"
#include "target_sim.h"

namespace halvik::sim {

struct ControlResult {
    bool ok = true;
    bool quit = false;
    std::string message;  // a reply for the operator, or what was wrong with the line
};

ControlResult apply_control_line(TargetSim& sim, const std::string& line);

}  // namespace halvik::sim

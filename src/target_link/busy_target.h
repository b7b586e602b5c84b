#pragma once
// A busy target keeps sending shot frames while the station waits for a reply. The station
// empties its input right before each query, so the reply comes first and whole frames can
// only follow it.

#include <cstddef>

#include "core/serial_port.h"

namespace halvik {

// A reply of reply_size bytes with only whole shot frames behind it.
bool is_reply_followed_by_frames(std::size_t bytes_waiting, std::size_t reply_size);

// Reads the whole frames waiting behind a reply, throws them away and acknowledges them with
// one "e" (the target takes it for the frame it sent last). Anything that is not whole frames
// is left for the poll. Returns the number of frames discarded.
int discard_frames_behind_reply(SerialPort& port);

}  // namespace halvik

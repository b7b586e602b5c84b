#pragma once
// A busy target keeps sending shot frames while the station waits for a reply to a query.
// Frames and replies each leave the target in one piece, so the station reads the line in
// short steps and keeps the pieces apart as they arrived: a reply is taken only where the
// arrival leaves no doubt which bytes are the reply and which are whole frames. Frames that
// came around a reply are thrown away and acknowledged.

#include <cstddef>
#include <optional>
#include <vector>

#include "core/clock.h"
#include "core/serial_port.h"

namespace halvik {

// How long a query waits at most: wait_s, then up to checks more looks check_every_s apart (0:
// at once, one after the other). A reply that has come and stands apart ends the wait early.
struct ReplyWait {
    double wait_s = 2;
    int checks = 0;
    double check_every_s = 0;
};

enum class ReplyOutcome {
    ANSWERED,   // the reply, and no doubt which bytes it is
    SILENT,     // nothing but whole frames (or nothing at all) came
    DISTURBED,  // bytes came that cannot be told apart from the reply
};

struct ReplyAmongFrames {
    ReplyOutcome outcome = ReplyOutcome::SILENT;
    Bytes reply;
    int frames = 0;  // whole shot frames that came, thrown away
};

// Where the reply lies among the pieces read so far: a run of pieces of exactly reply_size
// bytes with only whole frames (a multiple of the frame size) before it. The reply when
// every such run holds the same bytes; nothing when there is no run or two that differ
// (ambiguous is then set).
std::optional<Bytes> find_reply_among_frames(const std::vector<Bytes>& pieces,
                                             std::size_t reply_size, bool& ambiguous);

// Empties the input, sends the query and waits as told for its reply of reply_size bytes,
// reading the line in short steps. The reply ends the wait once the line has stayed quiet for
// one step after it; a disturbed reply ends it too. Frames that came
// are acknowledged with one "e" (the target takes it for the frame it sent last) and told on
// the console.
ReplyAmongFrames query_among_frames(SerialPort& port, Clock& clock, const Bytes& query,
                                    std::size_t reply_size, const ReplyWait& wait);

// How often a query whose reply was disturbed by frames is asked again.
inline constexpr int kDisturbedQueryAttempts = 5;

}  // namespace halvik

#include "target_link/busy_target.h"

#include "core/console.h"
#include "protocol/commands.h"
#include "protocol/shot_frame.h"

namespace halvik {

bool is_reply_followed_by_frames(std::size_t bytes_waiting, std::size_t reply_size) {
    return bytes_waiting >= reply_size && (bytes_waiting - reply_size) % kShotFrameSize == 0;
}

int discard_frames_behind_reply(SerialPort& port) {
    const std::size_t n = port.bytes_waiting();
    if (n == 0 || n % kShotFrameSize != 0) return 0;
    port.read(n);
    port.send(acknowledge_command());
    const int frames = static_cast<int>(n / kShotFrameSize);
    console::printf("Discarded %d shot frames that came while waiting for a reply", frames);
    return frames;
}

}  // namespace halvik

#include "target_link/busy_target.h"

#include <algorithm>

#include "core/console.h"
#include "protocol/commands.h"
#include "protocol/shot_frame.h"

namespace halvik {
namespace {

// The line is read this often while a query waits. A frame that lands within one step of the
// reply arrives in the same piece and cannot be told from it; the query is then asked again.
// A power of two keeps the sums of the pauses exact.
constexpr double kReadStep = 1.0 / 16;
// Time for the frame that an acknowledge releases to arrive.
constexpr double kAfterAcknowledge = 0.25;

class PieceReader {
  public:
    explicit PieceReader(SerialPort& port) : port_(port) {}

    void look() {
        const std::size_t n = port_.bytes_waiting();
        if (n == 0) return;
        Bytes piece = port_.read(n);
        total_ += piece.size();
        if (!piece.empty()) pieces_.push_back(std::move(piece));
    }
    const std::vector<Bytes>& pieces() const { return pieces_; }
    std::size_t total() const { return total_; }
    // Pieces read by the looks so far; a look that finds the line quiet adds none.
    std::size_t count() const { return pieces_.size(); }

  private:
    SerialPort& port_;
    std::vector<Bytes> pieces_;
    std::size_t total_ = 0;
};

// What the pieces so far say; nothing while the reply may still come.
std::optional<ReplyAmongFrames> judge(const PieceReader& reader, std::size_t reply_size) {
    bool ambiguous = false;
    if (auto reply = find_reply_among_frames(reader.pieces(), reply_size, ambiguous)) {
        return ReplyAmongFrames{ReplyOutcome::ANSWERED, std::move(*reply),
                                static_cast<int>((reader.total() - reply_size) / kShotFrameSize)};
    }
    // Only whole frames add up to a multiple of the frame size; the reply never does.
    const bool mixed = reader.total() >= reply_size && reader.total() % kShotFrameSize != 0;
    if (ambiguous || mixed) {
        return ReplyAmongFrames{
            ReplyOutcome::DISTURBED, {}, static_cast<int>(reader.total() / kShotFrameSize)};
    }
    return std::nullopt;
}

// The reply has come and nothing can still change that: the line stayed quiet for a whole
// step after it, and the bytes read are the reply and whole frames. A frame still arriving
// leaves a remainder, so its first bytes are never taken for the reply.
bool reply_settled(const PieceReader& reader, std::size_t reply_size, std::size_t pieces_before,
                   const std::optional<ReplyAmongFrames>& verdict) {
    return verdict && verdict->outcome == ReplyOutcome::ANSWERED &&
           reader.count() == pieces_before && reader.total() >= reply_size &&
           (reader.total() - reply_size) % kShotFrameSize == 0;
}

// Pauses for the given time in short steps, reading after each; with stop_early, ends as soon
// as the pieces so far show a disturbance or a settled reply and returns that verdict.
std::optional<ReplyAmongFrames> pause_reading(PieceReader& reader, Clock& clock, double seconds,
                                              std::size_t reply_size, bool stop_early) {
    for (double left = seconds; left > 0;) {
        const double step = std::min(kReadStep, left);
        clock.pause(step);
        left -= step;
        const std::size_t pieces_before = reader.count();
        reader.look();
        if (stop_early) {
            auto verdict = judge(reader, reply_size);
            if (verdict && verdict->outcome == ReplyOutcome::DISTURBED) return verdict;
            if (reply_settled(reader, reply_size, pieces_before, verdict)) return verdict;
        }
    }
    reader.look();
    return std::nullopt;
}

ReplyAmongFrames wait_for_reply(PieceReader& reader, Clock& clock, std::size_t reply_size,
                                const ReplyWait& wait) {
    // The wait is the longest a reply may take: a disturbance or a settled reply ends it.
    if (auto early = pause_reading(reader, clock, wait.wait_s, reply_size, true)) {
        return *early;
    }
    if (auto verdict = judge(reader, reply_size)) return *verdict;
    for (int check = 0; check < wait.checks; ++check) {
        pause_reading(reader, clock, wait.check_every_s, reply_size, false);
        if (auto verdict = judge(reader, reply_size)) return *verdict;
    }
    return ReplyAmongFrames{
        ReplyOutcome::SILENT, {}, static_cast<int>(reader.total() / kShotFrameSize)};
}

}  // namespace

std::optional<Bytes> find_reply_among_frames(const std::vector<Bytes>& pieces,
                                             std::size_t reply_size, bool& ambiguous) {
    ambiguous = false;
    std::optional<Bytes> found;
    std::size_t before = 0;  // bytes in the pieces ahead of the run
    for (std::size_t first = 0; first < pieces.size(); before += pieces[first++].size()) {
        if (before % kShotFrameSize != 0) continue;
        Bytes run;
        for (std::size_t last = first; last < pieces.size() && run.size() < reply_size; ++last) {
            run.insert(run.end(), pieces[last].begin(), pieces[last].end());
        }
        if (run.size() != reply_size) continue;
        if (found && *found != run) {
            ambiguous = true;
            return std::nullopt;
        }
        found = std::move(run);
    }
    return found;
}

ReplyAmongFrames query_among_frames(SerialPort& port, Clock& clock, const Bytes& query,
                                    std::size_t reply_size, const ReplyWait& wait) {
    port.reset_input_buffer();
    port.send(query);
    PieceReader reader(port);
    ReplyAmongFrames result = wait_for_reply(reader, clock, reply_size, wait);
    if (result.frames > 0 || result.outcome == ReplyOutcome::DISTURBED) {
        // The acknowledge releases the next frame the target holds at once; it arrives during
        // the pause and the next command empties the input of it, instead of landing on the
        // next reply.
        port.send(acknowledge_command());
        clock.pause(kAfterAcknowledge);
        console::printf("Discarded %d shot frames that came while waiting for a reply",
                        result.frames);
    }
    return result;
}

}  // namespace halvik

// A recorded session as an array archive, for the start-up's "keep as an archive".

#include <algorithm>

#include "core/safe_file_name.h"
#include "session/discipline_catalogue.h"
#include "session/npz_writer.h"
#include "session/session_journal.h"

namespace halvik {
namespace {

// Replays a recorded session's events in order to rebuild its lists, packs them as named arrays
// for an archive, and picks an unused file name for it. Rows stay oldest first during the replay
// because removals count from the oldest, and the shots are turned round at the end. The arrays
// are then built from the finished lists, flattened row by row with a shape beside the values.
// Nothing here writes a file.
struct Lists {
    std::vector<std::array<double, 2>> shots;  // oldest first here, reversed when written
    std::vector<std::array<int, 4>> raw;
    std::vector<int> temp;
    std::vector<double> timestamps;
    std::vector<double> scores;
};

Lists replay_lists(const RecordedSession& recorded) {
    Lists lists;
    for (const auto& event : recorded.events) {
        if (const auto* shot = std::get_if<JournalShot>(&event)) {
            if (shot->raw) {
                lists.raw.push_back(*shot->raw);
                lists.temp.push_back(shot->temp);
            }
            lists.timestamps.push_back(shot->time);
            // A miss gets a score but no position. A sighter gets neither, though its time and raw
            // values are still recorded above.
            if (shot->kind == JournalShotKind::counted) lists.shots.push_back({shot->x, shot->y});
            if (shot->kind != JournalShotKind::sighter) lists.scores.push_back(shot->score);
        } else if (const auto* removal = std::get_if<JournalRemoval>(&event)) {
            // Numbers count from 1. Zero fails the lower bound, and a negative number turns into a
            // huge size_t and fails the upper one, so such a removal changes nothing.
            const auto n = static_cast<std::size_t>(removal->number);
            if (n >= 1 && n <= lists.scores.size()) {
                lists.scores.erase(lists.scores.begin() + static_cast<long>(n - 1));
                // The same row the session deletes: the n-th oldest position.
                if (n <= lists.shots.size()) {
                    lists.shots.erase(lists.shots.begin() + static_cast<long>(n - 1));
                }
                if (n <= lists.raw.size()) {
                    lists.raw.erase(lists.raw.begin() + static_cast<long>(n - 1));
                }
            }
        } else if (std::holds_alternative<JournalClear>(event)) {
            lists.shots.clear();
            lists.raw.clear();
            lists.temp.clear();
            lists.scores.clear();
        }
    }
    std::reverse(lists.shots.begin(), lists.shots.end());  // newest first, as a session keeps them
    return lists;
}

// The shape must multiply out to the number of flattened values: three shots give {3, 2} for six
// numbers, one gives {2}, none gives {0}.
template <typename Row>
std::vector<std::size_t> rows_shape(const std::vector<Row>& rows) {
    // One row is a vector of its values, as a session's archive stores it.
    if (rows.empty()) return {0};
    if (rows.size() == 1) return {std::tuple_size_v<Row>};
    return {rows.size(), std::tuple_size_v<Row>};
}

}  // namespace

std::vector<std::pair<std::string, NpyArray>> recorded_archive(const RecordedSession& recorded) {
    const Lists lists = replay_lists(recorded);
    std::vector<double> shots;
    for (const auto& row : lists.shots) shots.insert(shots.end(), row.begin(), row.end());
    std::vector<std::int64_t> raw;
    for (const auto& row : lists.raw) raw.insert(raw.end(), row.begin(), row.end());
    const std::vector<std::int64_t> temp(lists.temp.begin(), lists.temp.end());
    const int code = saved_discipline_code(recorded.start.discipline);
    return {
        {"shots", npy_float64(shots, rows_shape(lists.shots))},
        {"raw", npy_int64(raw, rows_shape(lists.raw))},
        {"timestamps", npy_float64(lists.timestamps, {lists.timestamps.size()})},
        {"discipline", npy_int64({code}, {1})},
        {"scores", npy_float64(lists.scores, {lists.scores.size()})},
        {"name", npy_text(recorded.start.shooter)},
        {"temp", npy_int64(temp, {temp.size()})},
        {"date", npy_text(recorded.start.date)},
    };
}

// The name is only found free, not reserved, so two calls with no file written in between return
// the same path.
std::filesystem::path recorded_archive_path(const std::filesystem::path& folder,
                                            const RecordedSession& recorded) {
    const std::string stem = safe_file_name(recorded.start.date + "_" + recorded.start.shooter);
    std::filesystem::path path = folder / (stem + ".npz");
    // The first file has no suffix and the next gets "_2", then "_3". The suffix is added after
    // the stem has been through safe_file_name.
    for (int n = 2; std::filesystem::exists(path); ++n) {
        path = folder / (stem + "_" + std::to_string(n) + ".npz");
    }
    return path;
}

}  // namespace halvik

#pragma once
// What the report tests share: an opener that records instead of opening, and shot lists.

#include <filesystem>
#include <vector>

#include "faces/draw_functions.h"
#include "reports/file_opener.h"

namespace halvik::testing {

class RecordingOpener final : public FileOpener {
  public:
    bool open_file(const std::filesystem::path& file) override {
        opened.push_back(file);
        return true;
    }
    std::vector<std::filesystem::path> opened;
};

// `count` shots at one position, as a newest-first list.
inline ShotList shots_at(std::size_t count, double x, double y) {
    return ShotList(count, std::array<double, 2>{x, y});
}

// Joins newest-first lists given oldest series first: the result is newest first.
inline ShotList firing_series(const std::vector<ShotList>& oldest_series_first) {
    ShotList all;
    for (const auto& series : oldest_series_first)
        all.insert(all.begin(), series.begin(), series.end());
    return all;
}

// Green as the shot marks paint it, after the page is rendered.
inline bool is_mark_green(const std::array<int, 3>& rgb) {
    return rgb[1] > 200 && rgb[0] < 80 && rgb[2] < 80;
}

}  // namespace halvik::testing

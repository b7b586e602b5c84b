#pragma once
// A shot group as the calibration and the tools read it back: the session archive of the group
// and the operator's file of the holes' distances measured on the paper.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "location/geometry.h"
#include "session/npz_writer.h"

namespace halvik::testing {

// The archive as the session writes it: `positions` and `frames` are given in firing order and
// stored as the session keeps them, positions newest first, frames and readings oldest first.
// `scores` (oldest first) may be left empty.
inline void write_group_archive(const std::filesystem::path& file,
                                const std::vector<Point>& positions,
                                const std::vector<std::array<int, 4>>& frames,
                                const std::vector<int>& readings,
                                const std::vector<double>& scores = {}) {
    std::vector<double> shots;
    for (auto p = positions.rbegin(); p != positions.rend(); ++p) {
        shots.push_back(p->x);
        shots.push_back(p->y);
    }
    std::vector<std::int64_t> raw;
    for (const auto& row : frames) raw.insert(raw.end(), row.begin(), row.end());
    const std::vector<std::int64_t> temp(readings.begin(), readings.end());
    write_npz(file, {{"shots", npy_float64(shots, {positions.size(), 2})},
                     {"raw", npy_int64(raw, {frames.size(), 4})},
                     {"timestamps", npy_float64({}, {0})},
                     {"discipline", npy_int64({2}, {1})},
                     {"scores", npy_float64(scores, {scores.size()})},
                     {"name", npy_text("Tester")},
                     {"temp", npy_int64(temp, {temp.size()})},
                     {"date", npy_text("17-Dec-2026")}});
}

// The measured hole distances as the operator writes them down: the whole matrix, numbered as
// given, semicolons between fields, to `decimals` places (a tenth of a millimetre by default).
inline void write_distance_file(const std::filesystem::path& file, const std::vector<Point>& holes,
                                int decimals = 1) {
    std::ofstream out(file);
    out << "shot";
    for (std::size_t b = 0; b < holes.size(); ++b) out << ";" << b + 1;
    out << "\n";
    for (std::size_t a = 0; a < holes.size(); ++a) {
        out << a + 1;
        for (std::size_t b = 0; b < holes.size(); ++b) {
            char field[32];
            std::snprintf(field, sizeof field, ";%.*f", decimals,
                          std::hypot(holes[a].x - holes[b].x, holes[a].y - holes[b].y));
            out << field;
        }
        out << "\n";
    }
}

}  // namespace halvik::testing

#pragma once
// Reading a session archive back: the ZIP members "<key>.npy" of an .npz file (stored or
// deflated) in the NPY format, little-endian numbers and Unicode text, as numpy and this station
// write them.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "faces/draw_functions.h"
#include "session/npz_writer.h"

namespace halvik {

// A session archive (autosave or saved session) as the station wrote it.
struct SessionArchiveData {
    ShotList shots;                       // newest first, as stored
    std::vector<std::array<int, 4>> raw;  // oldest first
    std::vector<double> timestamps;
    int discipline = 0;
    std::vector<double> scores;
    std::string name;
    std::vector<int> temp;
    std::string date;
    // Row for row with `shots`: xx, yy, xy in mm^2, NaN where unknown; empty for an archive
    // written before the member existed.
    std::vector<std::array<double, 3>> covariance;
};
// Reads the eight keys and the optional "covariance"; a vector of two (four) is one position
// (frame), an empty vector none. Throws ArchiveError for a missing key or an array of the wrong
// shape.
SessionArchiveData read_session_archive(const std::filesystem::path& path);

}  // namespace halvik

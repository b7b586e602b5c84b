#pragma once
// Reading array archives back: the ZIP members "<key>.npy" of an .npz file (stored or deflated)
// in the NPY format, little-endian numbers and Unicode text, as numpy and this station write
// them.

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "faces/draw_functions.h"
#include "session/npz_writer.h"

namespace halvik {

// Parses one member's bytes. Throws ArchiveError for anything that is not an NPY array.
NpyArray parse_npy(const std::vector<std::uint8_t>& bytes);
// Every member of the archive by key (the member name without ".npy"). Throws ArchiveError.
std::map<std::string, NpyArray> read_npz(const std::filesystem::path& path);

// The elements as reals (integer, unsigned, real and boolean types). Throws ArchiveError.
std::vector<double> npy_numbers(const NpyArray& array);
// A Unicode text array as UTF-8. Throws ArchiveError.
std::string npy_utf8(const NpyArray& array);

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
};
// Reads the eight keys; a vector of two (four) is one position (frame), an empty vector none.
// Throws ArchiveError for a missing key or an array of the wrong shape.
SessionArchiveData read_session_archive(const std::filesystem::path& path);

}  // namespace halvik

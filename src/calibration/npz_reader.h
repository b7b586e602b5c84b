#pragma once
// Reading the array archives the session writes: a ZIP of members "<key>.npy", each one array in
// the NPY format (version 1.0 or 2.0) with a little-endian or single-byte element type, in C
// order.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/npz_writer.h"

namespace halvik {

// The archive is missing, is not a ZIP, or holds a member that is not a readable array.
class ArchiveReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One member's bytes as an array: the element type, the shape and the element bytes, checked
// for a consistent size. Throws ArchiveReadError.
NpyArray parse_npy(std::span<const std::uint8_t> bytes);

// Every member of the archive by key (the member name without ".npy"). Throws ArchiveReadError.
std::map<std::string, NpyArray> read_npz(const std::filesystem::path& path);

// The elements of a numeric array (8-, 4-, 2- and 1-byte integers, 8- and 4-byte reals) as
// reals, in C order. Throws ArchiveReadError for text or any other element type.
std::vector<double> npy_numbers(const NpyArray& array);

// The array as rows of `width` values, the way the session stores its lists: an empty vector
// is no row, a vector of `width` is one row, an (n, width) matrix is n rows.
// Throws ArchiveReadError for any other shape.
std::vector<std::vector<double>> npy_rows(const NpyArray& array, std::size_t width);

}  // namespace halvik

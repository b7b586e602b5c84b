#pragma once
// Array archives readable by numpy: a ZIP of stored (uncompressed) members "<key>.npy", each one
// array in the NPY format version 1.0 with a little-endian element type.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace halvik {

// The archive could not be written.
class ArchiveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct NpyArray {
    std::string descr;               // "<f8", "<i8", "<U12"
    std::vector<std::size_t> shape;  // empty: no dimensions
    std::vector<std::uint8_t> data;  // the elements, C order
};

NpyArray npy_float64(const std::vector<double>& values, std::vector<std::size_t> shape);
NpyArray npy_int64(const std::vector<std::int64_t>& values, std::vector<std::size_t> shape);
// A text without dimensions; UTF-8 in, UTF-32 code points out.
NpyArray npy_text(const std::string& utf8);

// The member's bytes: magic, version 1.0, header padded so the data start on 64 bytes, data.
std::vector<std::uint8_t> npy_bytes(const NpyArray& array);

// Writes the members in order to a temporary name beside `path`, then renames it over `path`.
// Throws ArchiveError.
void write_npz(const std::filesystem::path& path,
               const std::vector<std::pair<std::string, NpyArray>>& members);

}  // namespace halvik

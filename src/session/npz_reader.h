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
// Anything wrong with a file read as a session archive; what() reads
// "<file>: not a session archive: <reason>".
class NotASessionArchive : public ArchiveError {
  public:
    NotASessionArchive(const std::filesystem::path& file, const std::string& reason);
    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

// Reads the eight keys and the optional "covariance"; a vector of two (four) is one position
// (frame), an empty vector none. Throws NotASessionArchive, and nothing else, for any file that is
// not a well-formed archive within the reader's size limits (a missing key, a wrong shape, a lying
// size, a damaged ZIP).
SessionArchiveData read_session_archive(const std::filesystem::path& path);

}  // namespace halvik

#pragma once
// A temporary data directory per test: XDG_DATA_HOME and HOME point into it, so no test ever
// touches the user's real files. Removed with the fixture.

#include <filesystem>
#include <string>

namespace halvik::testing {

class TempDataDir {
  public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Where the station keeps its files: root/xdg/Scoring (created).
    std::filesystem::path data_dir() const { return root_ / "xdg" / "Scoring"; }

  private:
    std::filesystem::path root_;
    std::string old_xdg_;
    std::string old_home_;
    bool had_xdg_ = false;
    bool had_home_ = false;
};

}  // namespace halvik::testing

#pragma once
// A data folder on a full disk: a small tmpfs mounted over a folder (which needs root), then
// filled to its last block. Tests skip, with the reason, where it cannot be mounted.

#include <cstddef>
#include <filesystem>
#include <string>

namespace halvik::testing {

class FullDisk {
  public:
    // Mounts a tmpfs of `bytes` over `folder` (created when missing); the folder's own
    // files are hidden while it is mounted.
    explicit FullDisk(std::filesystem::path folder, std::size_t bytes = 64 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why_not() const { return why_not_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Writes a filler file until the disk refuses another byte.
    void fill();

  private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace halvik::testing

#pragma once
// Opening a finished report with the desktop's default viewer, behind an interface so that
// tests open nothing.

#include <filesystem>

namespace halvik {

class FileOpener {
  public:
    virtual ~FileOpener() = default;
    // False when no viewer could be started.
    virtual bool open_file(const std::filesystem::path& file) = 0;
};

// Windows: the file's association; Linux: xdg-open; other systems: not opened.
class DesktopFileOpener final : public FileOpener {
  public:
    bool open_file(const std::filesystem::path& file) override;
};

}  // namespace halvik

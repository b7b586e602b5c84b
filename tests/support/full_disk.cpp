/*
 * Brings about real out-of-space errors with a size-limited tmpfs; mounted() must be checked
 * before fill(), since after a failed mount the filler would grow on the underlying disk.
 */
#include "support/full_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace halvik::testing {

FullDisk::FullDisk(std::filesystem::path folder, std::size_t bytes) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
        mounted_ = true;
    } else {
        why_not_ = "cannot mount a tmpfs on " + folder_.string() + ": " + std::strerror(errno);
    }
}

FullDisk::~FullDisk() {
    // MNT_DETACH lets the unmount succeed while files there are still open.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void FullDisk::fill() {
    const auto filler = folder_ / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;  // not even an inode is left
    const std::vector<char> block(4096, 'f');
    // Halving from 4096 down to 1 byte fills the gaps that larger blocks no longer fit.
    for (std::size_t size = block.size(); size > 0; size /= 2) {
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    ::close(fd);
}

}  // namespace halvik::testing

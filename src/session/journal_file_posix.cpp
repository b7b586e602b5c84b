// The journal file on Linux and other POSIX systems: appends are one write followed by fsync,
// and a replacement is a synced temporary file renamed over the old one.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "session/session_journal.h"

namespace halvik {
namespace {

std::string reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Writes all of `text` or throws; the caller decides what to keep of a partial write.
void write_all(int fd, const std::string& text, const std::string& name) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw JournalWriteError(reason(name));
        }
        done += static_cast<std::size_t>(n);
    }
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

class PosixJournalFile final : public JournalSink {
  public:
    explicit PosixJournalFile(std::filesystem::path file) : file_(std::move(file)) {}

    void append(const std::string& text) override {
        const std::string name = file_.string();
        FileDescriptor fd(::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
        if (fd.get() < 0) throw JournalWriteError(reason(name));
        struct stat before {};
        const bool sized = ::fstat(fd.get(), &before) == 0 && S_ISREG(before.st_mode);
        try {
            write_all(fd.get(), text, name);
            if (::fsync(fd.get()) != 0 && errno != EINVAL) throw JournalWriteError(reason(name));
        } catch (const JournalWriteError&) {
            // A line goes in whole or not at all: only the part of it that went in is cut off.
            if (sized && ::ftruncate(fd.get(), before.st_size) == 0) ::fsync(fd.get());
            throw;
        }
    }

    void replace(const std::string& text) override {
        const std::filesystem::path temporary = file_.string() + ".tmp";
        const std::string name = temporary.string();
        {
            FileDescriptor fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
            if (fd.get() < 0) throw JournalWriteError(reason(name));
            try {
                write_all(fd.get(), text, name);
                if (::fsync(fd.get()) != 0) throw JournalWriteError(reason(name));
            } catch (const JournalWriteError&) {
                ::unlink(name.c_str());
                throw;
            }
        }
        if (::rename(name.c_str(), file_.string().c_str()) != 0) {
            const JournalWriteError error(reason(file_.string()));
            ::unlink(name.c_str());
            throw error;
        }
        const std::string folder = file_.parent_path().empty() ? "." : file_.parent_path().string();
        FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() >= 0) ::fsync(dir.get());  // the rename itself reaches the disk
    }

  private:
    std::filesystem::path file_;
};

}  // namespace

std::unique_ptr<JournalSink> journal_file_sink(const std::filesystem::path& file) {
    return std::make_unique<PosixJournalFile>(file);
}

}  // namespace halvik

#endif

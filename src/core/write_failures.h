#pragma once
// A file the station cannot write (a full disk, a folder that is not writable) is told to the
// user once per kind per session, in the window they are looking at; shooting goes on.

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace halvik {

enum class WriteKind {
    journal,
    match_log,
    backup,
    calibration,
    settings,
    archive,
    report,
    daily_log,
    history
};

class WriteFailures {
  public:
    // Where the words go (a window's warning label); may be empty until a window is built.
    using Show = std::function<void(const std::string& text)>;
    void set_show(Show show);

    // Logs one console line and shows the text the first time this kind fails in the session;
    // later failures of the same kind stay silent. Returns whether it was shown.
    bool report(WriteKind kind, const std::string& text);

    // A new session: every kind is told again when it fails.
    void new_session();

  private:
    std::mutex mutex_;
    std::set<WriteKind> told_;
    Show show_;
};

}  // namespace halvik

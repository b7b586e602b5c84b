#pragma once
// A journalled session as the history keeps it, and the store that the journal hands finished
// sessions to.

#include <filesystem>

#include "history/history_records.h"
#include "session/session_journal.h"

namespace halvik {

// The session's shots as they stand after its removals and clears (sighters, also a match's
// sighting shots, are kept across a clear: they were fired in the session), its totals, mean
// radius and kind.
HistorySession history_session(const RecordedSession& recorded);

// Writes every finished session into the history file, opening it for each write so that a
// file that was locked, corrupt or full is tried afresh the next time.
class HistoryStore : public FinishedSessionStore {
  public:
    explicit HistoryStore(std::filesystem::path file) : file_(std::move(file)) {}
    // A session without a single shot is not kept. Throws HistoryError.
    void store(const RecordedSession& recorded) override;
    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
};

}  // namespace halvik

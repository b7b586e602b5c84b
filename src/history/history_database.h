#pragma once
// The shooter's history in an SQLite file in the data directory: a session table and a shot
// table, in write-ahead-log mode, the schema versioned by the file's user_version and brought
// up to date when the file is opened.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "history/history_records.h"

namespace halvik {

class SqliteConnection;

inline constexpr const char* kHistoryFileName = "history.sqlite";
// Version 1 had no per-shot uncertainty and no mean radius per session.
inline constexpr int kHistorySchemaVersion = 2;

class HistoryDatabase {
  public:
    // Opens or creates the file and migrates its schema. Throws HistoryError (locked, corrupt,
    // not writable, or made by a newer station).
    explicit HistoryDatabase(const std::filesystem::path& file);
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;

    // Writes the session and its shots in one transaction; a session of the same key is
    // replaced in place (its id stays). Returns the id.
    std::int64_t write(const HistorySession& session);

    // The sessions without their shots, oldest first (by start time, then id).
    std::vector<HistorySession> sessions(const HistoryFilter& filter = {});
    // One session with its shots; nothing for an unknown id.
    std::optional<HistorySession> session(std::int64_t id);
    // The shots of one session, in firing order.
    std::vector<HistoryShot> shots(std::int64_t session_id);
    // The shots of every session that passes the filter, with their session ids.
    std::vector<std::pair<std::int64_t, HistoryShot>> all_shots(const HistoryFilter& filter = {});
    // The shooters' names, sorted.
    std::vector<std::string> shooters();

    int schema_version();

  private:
    std::unique_ptr<SqliteConnection> db_;
};

}  // namespace halvik

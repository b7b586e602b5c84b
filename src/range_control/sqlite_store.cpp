#include "range_control/sqlite_store.h"

#include <sqlite3.h>

#include <utility>

namespace halvik::range {
namespace {

// Each step takes the schema from its index to the next version; a file is brought up to date
// one step at a time, each in a transaction of its own.
constexpr const char* kMigrations[] = {
    R"sql(
CREATE TABLE events (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
);
CREATE TABLE start_list (
    event_id INTEGER NOT NULL REFERENCES events(id),
    relay INTEGER NOT NULL,
    lane INTEGER NOT NULL,
    shooter TEXT NOT NULL,
    club TEXT NOT NULL,
    discipline TEXT NOT NULL,
    series TEXT NOT NULL,
    decimals INTEGER NOT NULL,
    shots INTEGER NOT NULL,
    PRIMARY KEY (event_id, relay, lane)
);
CREATE TABLE matches (
    id INTEGER PRIMARY KEY,
    event_id INTEGER NOT NULL REFERENCES events(id),
    relay INTEGER NOT NULL,
    lane INTEGER NOT NULL,
    shooter TEXT NOT NULL,
    club TEXT NOT NULL,
    discipline TEXT NOT NULL,
    series TEXT NOT NULL,
    decimals INTEGER NOT NULL,
    shots INTEGER NOT NULL,
    started_at TEXT NOT NULL
);
CREATE TABLE shots (
    match_id INTEGER NOT NULL REFERENCES matches(id),
    number INTEGER NOT NULL,
    score_text TEXT NOT NULL,
    score REAL NOT NULL,
    counted REAL NOT NULL,
    x REAL NOT NULL,
    y REAL NOT NULL,
    inner INTEGER NOT NULL,
    doubtful INTEGER NOT NULL,
    source TEXT NOT NULL,
    received_at TEXT NOT NULL,
    PRIMARY KEY (match_id, number)
);
CREATE TABLE sighters (
    id INTEGER PRIMARY KEY,
    match_id INTEGER NOT NULL REFERENCES matches(id),
    number INTEGER NOT NULL,
    score_text TEXT NOT NULL,
    x REAL NOT NULL,
    y REAL NOT NULL,
    received_at TEXT NOT NULL
);
CREATE TABLE notes (
    id INTEGER PRIMARY KEY,
    match_id INTEGER NOT NULL,
    lane INTEGER NOT NULL,
    text TEXT NOT NULL,
    received_at TEXT NOT NULL
);
CREATE TABLE differences (
    id INTEGER PRIMARY KEY,
    match_id INTEGER NOT NULL REFERENCES matches(id),
    number INTEGER NOT NULL,
    stored TEXT NOT NULL,
    reported TEXT NOT NULL,
    found_at TEXT NOT NULL
);
)sql",
};
static_assert(std::size(kMigrations) == SqliteStore::kSchemaVersion);

// One prepared statement; values are bound by position from 1, never spliced into the text.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail();
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    template <class... Values>
    Statement& bind(const Values&... values) {
        int index = 0;
        (bind_one(++index, values), ...);
        return *this;
    }
    // True while a row is there to read.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        return false;
    }
    // Runs to the end; false when a constraint refused the row.
    bool run_allowing_constraint() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) return true;
        if ((rc & 0xFF) == SQLITE_CONSTRAINT) return false;
        fail();
    }
    long long integer(int column) { return sqlite3_column_int64(stmt_, column); }
    double real(int column) { return sqlite3_column_double(stmt_, column); }
    std::string text(int column) {
        const auto* bytes = sqlite3_column_text(stmt_, column);
        return bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes)) : std::string();
    }

  private:
    [[noreturn]] void fail() { throw StoreError(std::string("database: ") + sqlite3_errmsg(db_)); }
    void check(int rc) {
        if (rc != SQLITE_OK) fail();
    }
    void bind_one(int i, long long v) { check(sqlite3_bind_int64(stmt_, i, v)); }
    void bind_one(int i, int v) { check(sqlite3_bind_int64(stmt_, i, v)); }
    void bind_one(int i, bool v) { check(sqlite3_bind_int64(stmt_, i, v ? 1 : 0)); }
    void bind_one(int i, double v) { check(sqlite3_bind_double(stmt_, i, v)); }
    void bind_one(int i, const std::string& v) {
        check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void execute(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("database: " + text);
    }
}

StartEntry entry_from(Statement& row, int first) {
    StartEntry e;
    e.relay = static_cast<int>(row.integer(first));
    e.lane = static_cast<int>(row.integer(first + 1));
    e.shooter = row.text(first + 2);
    e.club = row.text(first + 3);
    e.discipline = row.text(first + 4);
    e.series = row.text(first + 5);
    e.decimals = row.integer(first + 6) != 0;
    e.shots = static_cast<int>(row.integer(first + 7));
    return e;
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& file) {
    if (sqlite3_open(file.string().c_str(), &db_) != SQLITE_OK) {
        std::string text = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        throw StoreError("cannot open " + file.string() + ": " + text);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        execute(db_, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
        migrate();
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteStore::~SqliteStore() {
    sqlite3_close(db_);
}

int SqliteStore::schema_version() {
    Statement query(db_, "PRAGMA user_version");
    query.step();
    return static_cast<int>(query.integer(0));
}

void SqliteStore::migrate() {
    const int found = schema_version();
    if (found > kSchemaVersion) {
        throw StoreError("the results file has schema " + std::to_string(found) +
                         ", newer than this program's " + std::to_string(kSchemaVersion));
    }
    for (int version = found; version < kSchemaVersion; ++version) {
        execute(db_, "BEGIN IMMEDIATE");
        try {
            execute(db_, kMigrations[version]);
            // The pragma takes no bound parameter; the number is the program's own.
            execute(db_, ("PRAGMA user_version=" + std::to_string(version + 1)).c_str());
            execute(db_, "COMMIT");
        } catch (...) {
            execute(db_, "ROLLBACK");
            throw;
        }
    }
}

long long SqliteStore::open_event(const std::string& name) {
    Statement insert(db_, "INSERT OR IGNORE INTO events (name) VALUES (?)");
    insert.bind(name).step();
    Statement query(db_, "SELECT id FROM events WHERE name = ?");
    query.bind(name);
    if (!query.step()) throw StoreError("database: the event was not stored");
    return query.integer(0);
}

std::vector<EventName> SqliteStore::events() {
    Statement query(db_, "SELECT id, name FROM events ORDER BY id");
    std::vector<EventName> events;
    while (query.step()) events.push_back({query.integer(0), query.text(1)});
    return events;
}

void SqliteStore::save_start_list(long long event_id, const StartList& list) {
    execute(db_, "BEGIN IMMEDIATE");
    try {
        Statement clear(db_, "DELETE FROM start_list WHERE event_id = ?");
        clear.bind(event_id).step();
        for (const StartEntry& e : list.entries()) {
            Statement insert(db_,
                             "INSERT INTO start_list (event_id, relay, lane, shooter, club, "
                             "discipline, series, decimals, shots) VALUES (?,?,?,?,?,?,?,?,?)");
            insert
                .bind(event_id, e.relay, e.lane, e.shooter, e.club, e.discipline, e.series,
                      e.decimals, e.shots)
                .step();
        }
        execute(db_, "COMMIT");
    } catch (...) {
        execute(db_, "ROLLBACK");
        throw;
    }
}

StartList SqliteStore::start_list(long long event_id) {
    Statement query(db_,
                    "SELECT relay, lane, shooter, club, discipline, series, decimals, shots FROM "
                    "start_list WHERE event_id = ? ORDER BY relay, lane");
    query.bind(event_id);
    std::vector<StartEntry> entries;
    while (query.step()) entries.push_back(entry_from(query, 0));
    return StartList(std::move(entries));
}

long long SqliteStore::add_match(long long event_id, const StartEntry& e, const std::string& at) {
    Statement insert(db_,
                     "INSERT INTO matches (event_id, relay, lane, shooter, club, discipline, "
                     "series, decimals, shots, started_at) VALUES (?,?,?,?,?,?,?,?,?,?)");
    insert
        .bind(event_id, e.relay, e.lane, e.shooter, e.club, e.discipline, e.series, e.decimals,
              e.shots, at)
        .step();
    return sqlite3_last_insert_rowid(db_);
}

std::vector<MatchRecord> SqliteStore::matches(long long event_id) {
    Statement query(db_,
                    "SELECT id, relay, lane, shooter, club, discipline, series, decimals, shots, "
                    "started_at FROM matches WHERE event_id = ? ORDER BY id");
    query.bind(event_id);
    std::vector<MatchRecord> found;
    while (query.step()) {
        found.push_back({query.integer(0), event_id, entry_from(query, 1), query.text(9)});
    }
    return found;
}

bool SqliteStore::add_shot(const StoredShot& s) {
    Statement insert(db_,
                     "INSERT INTO shots (match_id, number, score_text, score, counted, x, y, "
                     "inner, doubtful, source, received_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    insert.bind(s.match_id, s.number, s.score_text, s.score, s.counted, s.x, s.y, s.inner,
                s.doubtful, s.source, s.received_at);
    return insert.run_allowing_constraint();
}

std::vector<StoredShot> SqliteStore::shots(long long match_id) {
    Statement query(db_,
                    "SELECT number, score_text, score, counted, x, y, inner, doubtful, source, "
                    "received_at FROM shots WHERE match_id = ? ORDER BY number");
    query.bind(match_id);
    std::vector<StoredShot> found;
    while (query.step()) {
        found.push_back({match_id, static_cast<int>(query.integer(0)), query.text(1), query.real(2),
                         query.real(3), query.real(4), query.real(5), query.integer(6) != 0,
                         query.integer(7) != 0, query.text(8), query.text(9)});
    }
    return found;
}

void SqliteStore::add_sighter(long long match_id, int number, const std::string& score_text,
                              double x, double y, const std::string& at) {
    Statement insert(db_,
                     "INSERT INTO sighters (match_id, number, score_text, x, y, received_at) "
                     "VALUES (?,?,?,?,?,?)");
    insert.bind(match_id, number, score_text, x, y, at).step();
}

int SqliteStore::sighters(long long match_id) {
    Statement query(db_, "SELECT count(*) FROM sighters WHERE match_id = ?");
    query.bind(match_id).step();
    return static_cast<int>(query.integer(0));
}

void SqliteStore::add_note(long long match_id, int lane, const std::string& text,
                           const std::string& at) {
    Statement insert(db_, "INSERT INTO notes (match_id, lane, text, received_at) VALUES (?,?,?,?)");
    insert.bind(match_id, lane, text, at).step();
}

std::vector<std::string> SqliteStore::notes(long long match_id) {
    Statement query(db_, "SELECT text FROM notes WHERE match_id = ? ORDER BY id");
    query.bind(match_id);
    std::vector<std::string> found;
    while (query.step()) found.push_back(query.text(0));
    return found;
}

void SqliteStore::add_difference(const ShotDifference& d) {
    Statement insert(db_,
                     "INSERT INTO differences (match_id, number, stored, reported, found_at) "
                     "VALUES (?,?,?,?,?)");
    insert.bind(d.match_id, d.number, d.stored, d.reported, d.found_at).step();
}

std::vector<ShotDifference> SqliteStore::differences(long long match_id) {
    Statement query(db_,
                    "SELECT number, stored, reported, found_at FROM differences WHERE match_id = "
                    "? ORDER BY id");
    query.bind(match_id);
    std::vector<ShotDifference> found;
    while (query.step()) {
        found.push_back({match_id, static_cast<int>(query.integer(0)), query.text(1), query.text(2),
                         query.text(3)});
    }
    return found;
}

}  // namespace halvik::range

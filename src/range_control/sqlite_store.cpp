/*
 * Stores events, start lists, matches and what the stations reported in one SQLite file. The
 * constructor opens the connection and brings the schema up to date before another method can
 * prepare a statement. The methods share that one connection; a typical one prepares its own
 * statement, binds values in the order of the placeholders and steps it. Ids link the tables:
 * open_event gives the event id that start lists and matches carry, and add_match gives the match
 * id under which shots, sighters, notes and differences are filed.
 */
#include "range_control/sqlite_store.h"

#include <utility>

#include "sqlite/sqlite_connection.h"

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
// The version equals the number of steps, so adding a step without raising kSchemaVersion stops
// the build. A schema change goes in as a new step at the end: a file already at version 1 does
// not run step 0 again and would miss an edit made there.
static_assert(std::size(kMigrations) == SqliteStore::kSchemaVersion);

// Handed to the connection as its raise function. It must not return, so it throws and the failed
// call goes no further.
[[noreturn]] void raise_store_error(const std::string& message) {
    throw StoreError(message);
}

// A writer waits this long for another before its write fails.
SqliteOptions store_connection() {
    return {.subject = "database", .busy_timeout_ms = 5000, .raise = raise_store_error};
}

// Reads eight adjacent columns, relay to shots, so a SELECT must list them in exactly this order.
// start_list passes first = 0; matches passes 1 because the id comes before them, which puts shots
// in column 8.
StartEntry entry_from(const SqliteStatement& row, int first) {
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

// If migrate throws, the destructor body does not run, but db_ is already a complete member and is
// destroyed, so the connection does not leak.
SqliteStore::SqliteStore(const std::filesystem::path& file)
    : db_(std::make_unique<SqliteConnection>(file, store_connection())) {
    migrate();
}

// Defined here because the header only declares SqliteConnection, and unique_ptr needs the
// complete type to delete it.
SqliteStore::~SqliteStore() = default;

int SqliteStore::schema_version() {
    return db_->user_version();
}

// Compares versions before changing anything, so a file with a newer schema is left as it was. A
// new SQLite file reads 0 and takes step 0 to reach version 1; a file at 2 throws.
void SqliteStore::migrate() {
    const int found = schema_version();
    if (found > kSchemaVersion) {
        throw StoreError("the results file has schema " + std::to_string(found) +
                         ", newer than this program's " + std::to_string(kSchemaVersion));
    }
    migrate_step_by_step(*db_, kMigrations);
}

// Gives the same id each time for the same name. The UNIQUE name makes a repeated insert a no-op,
// and the id is then selected by name, because an ignored insert leaves SQLite's last insert id at
// some earlier row.
long long SqliteStore::open_event(const std::string& name) {
    SqliteStatement insert = db_->prepare("INSERT OR IGNORE INTO events (name) VALUES (?)");
    insert.bind_all(name).step();
    SqliteStatement query = db_->prepare("SELECT id FROM events WHERE name = ?");
    query.bind_all(name);
    // OR IGNORE can skip a row without an error, so the row's presence is checked before its id is
    // read.
    if (!query.step()) throw StoreError("database: the event was not stored");
    return query.integer(0);
}

std::vector<EventName> SqliteStore::events() {
    SqliteStatement query = db_->prepare("SELECT id, name FROM events ORDER BY id");
    std::vector<EventName> events;
    while (query.step()) events.push_back({query.integer(0), query.text(1)});
    return events;
}

// Replaces the event's whole list: an entry absent from the new list disappears. The delete and
// the inserts share one transaction, and an exception on the way skips the commit. Matches already
// added keep their own copy of the entry and are not touched.
void SqliteStore::save_start_list(long long event_id, const StartList& list) {
    SqliteTransaction transaction(*db_);
    {
        // The old rows must go first, or saving relay 1, lane 3 again would break the primary key.
        // The inner block destroys this statement before the commit runs.
        SqliteStatement clear = db_->prepare("DELETE FROM start_list WHERE event_id = ?");
        clear.bind_all(event_id).step();
        for (const StartEntry& e : list.entries()) {
            // A fresh statement for each entry, so no bound value or step state carries over from
            // the one before.
            SqliteStatement insert = db_->prepare(
                "INSERT INTO start_list (event_id, relay, lane, shooter, club, "
                "discipline, series, decimals, shots) VALUES (?,?,?,?,?,?,?,?,?)");
            insert
                .bind_all(event_id, e.relay, e.lane, e.shooter, e.club, e.discipline, e.series,
                          e.decimals, e.shots)
                .step();
        }
    }
    transaction.commit();
}

// Comes back ordered by relay and lane, whatever order it was saved in. An event without rows
// gives an empty list.
StartList SqliteStore::start_list(long long event_id) {
    SqliteStatement query = db_->prepare(
        "SELECT relay, lane, shooter, club, discipline, series, decimals, shots FROM "
        "start_list WHERE event_id = ? ORDER BY relay, lane");
    query.bind_all(event_id);
    std::vector<StartEntry> entries;
    while (query.step()) entries.push_back(entry_from(query, 0));
    return StartList(std::move(entries));
}

// Copies the entry into the match, so a later save_start_list cannot change what a started match
// was shot under. Nothing in the schema limits a lane to one match: a second call for the same
// entry adds another match with its own id.
long long SqliteStore::add_match(long long event_id, const StartEntry& e, const std::string& at) {
    SqliteStatement insert = db_->prepare(
        "INSERT INTO matches (event_id, relay, lane, shooter, club, discipline, "
        "series, decimals, shots, started_at) VALUES (?,?,?,?,?,?,?,?,?,?)");
    insert
        .bind_all(event_id, e.relay, e.lane, e.shooter, e.club, e.discipline, e.series, e.decimals,
                  e.shots, at)
        .step();
    // Has to be read before another insert on this connection, which would replace the value.
    return db_->last_insert_id();
}

// Ordered by id, which is the order in which the matches were added.
std::vector<MatchRecord> SqliteStore::matches(long long event_id) {
    SqliteStatement query = db_->prepare(
        "SELECT id, relay, lane, shooter, club, discipline, series, decimals, shots, "
        "started_at FROM matches WHERE event_id = ? ORDER BY id");
    query.bind_all(event_id);
    std::vector<MatchRecord> found;
    while (query.step()) {
        // Column 0 is the match id, 1 to 8 are the entry and 9 is the start time. The event id is
        // not selected, as the argument already holds it.
        found.push_back({query.integer(0), event_id, entry_from(query, 1), query.text(9)});
    }
    return found;
}

// A plain INSERT under the key (match_id, number), so a second shot 7 for the same match cannot
// overwrite the first. It runs through run_unless_refused instead of step, and the caller gets
// that result.
bool SqliteStore::add_shot(const StoredShot& s) {
    SqliteStatement insert = db_->prepare(
        "INSERT INTO shots (match_id, number, score_text, score, counted, x, y, "
        "inner, doubtful, source, received_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    insert.bind_all(s.match_id, s.number, s.score_text, s.score, s.counted, s.x, s.y, s.inner,
                    s.doubtful, s.source, s.received_at);
    return insert.run_unless_refused();
}

// Ordered by shot number, not by arrival: shots stored as 1, 3, 2 come back as 1, 2, 3. Gaps stay
// gaps, so a shot's index need not be its number less one.
std::vector<StoredShot> SqliteStore::shots(long long match_id) {
    SqliteStatement query = db_->prepare(
        "SELECT number, score_text, score, counted, x, y, inner, doubtful, source, "
        "received_at FROM shots WHERE match_id = ? ORDER BY number");
    query.bind_all(match_id);
    std::vector<StoredShot> found;
    while (query.step()) {
        // Values are placed by position, so the SELECT's columns and the fields of StoredShot must
        // stay in step. The two flags are stored as integers and count as true when not zero.
        found.push_back({match_id, static_cast<int>(query.integer(0)), query.text(1), query.real(2),
                         query.real(3), query.real(4), query.real(5), query.integer(6) != 0,
                         query.integer(7) != 0, query.text(8), query.text(9)});
    }
    return found;
}

// Unlike shots, sighters have a key of their own, so the same number sent twice makes two rows.
void SqliteStore::add_sighter(long long match_id, int number, const std::string& score_text,
                              double x, double y, const std::string& at) {
    SqliteStatement insert = db_->prepare(
        "INSERT INTO sighters (match_id, number, score_text, x, y, received_at) "
        "VALUES (?,?,?,?,?,?)");
    insert.bind_all(match_id, number, score_text, x, y, at).step();
}

int SqliteStore::sighters(long long match_id) {
    SqliteStatement query = db_->prepare("SELECT count(*) FROM sighters WHERE match_id = ?");
    // count(*) yields exactly one row even when nothing matches, so the step's result needs no
    // test and no sighters reads as 0.
    query.bind_all(match_id).step();
    return static_cast<int>(query.integer(0));
}

// The notes table declares no reference to matches, unlike shots or sighters, so the schema takes
// a note whose match_id names no match; the lane is kept beside it.
void SqliteStore::add_note(long long match_id, int lane, const std::string& text,
                           const std::string& at) {
    SqliteStatement insert =
        db_->prepare("INSERT INTO notes (match_id, lane, text, received_at) VALUES (?,?,?,?)");
    insert.bind_all(match_id, lane, text, at).step();
}

std::vector<std::string> SqliteStore::notes(long long match_id) {
    SqliteStatement query = db_->prepare("SELECT text FROM notes WHERE match_id = ? ORDER BY id");
    query.bind_all(match_id);
    std::vector<std::string> found;
    while (query.step()) found.push_back(query.text(0));
    return found;
}

// Each call adds a row; a difference found again is not merged with the earlier one.
void SqliteStore::add_difference(const ShotDifference& d) {
    SqliteStatement insert = db_->prepare(
        "INSERT INTO differences (match_id, number, stored, reported, found_at) "
        "VALUES (?,?,?,?,?)");
    insert.bind_all(d.match_id, d.number, d.stored, d.reported, d.found_at).step();
}

std::vector<ShotDifference> SqliteStore::differences(long long match_id) {
    SqliteStatement query = db_->prepare(
        "SELECT number, stored, reported, found_at FROM differences WHERE match_id = "
        "? ORDER BY id");
    query.bind_all(match_id);
    std::vector<ShotDifference> found;
    while (query.step()) {
        found.push_back({match_id, static_cast<int>(query.integer(0)), query.text(1), query.text(2),
                         query.text(3)});
    }
    return found;
}

}  // namespace halvik::range

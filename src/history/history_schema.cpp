/*
 * Brings an open history database to the table layout this build expects, with SQLite's
 * user_version as the record of which layout a file has. migrate_history compares that number,
 * takes the write lock, reads it again, and then creates the tables, upgrades version 1 in place,
 * or refuses. The new number is set in the same transaction as the table changes, so a failure
 * halfway leaves the old layout with its old number.
 */
#include "history/history_schema.h"

#include <string>

#include "history/history_database.h"
#include "history/mean_radius.h"
#include "sqlite/sqlite_connection.h"

namespace halvik {
namespace {

// A new file runs only this text, so it has to end with the same columns and index that a version
// 1 file reaches through kVersion1To2. The columns that the upgrade adds stand last in each table
// here, which is where ALTER TABLE puts them.
constexpr const char* kCreateVersion2 = R"sql(
CREATE TABLE session (
    id INTEGER PRIMARY KEY,
    session_key TEXT NOT NULL UNIQUE,
    shooter TEXT NOT NULL,
    club TEXT NOT NULL,
    discipline TEXT NOT NULL,
    decimals INTEGER NOT NULL,
    series TEXT NOT NULL,
    date TEXT NOT NULL,
    start_time REAL,
    end_time REAL,
    kind TEXT NOT NULL CHECK (kind IN ('practice', 'standalone match', 'remote match')),
    total REAL NOT NULL,
    inner_tens INTEGER NOT NULL,
    shots_counted INTEGER NOT NULL,
    mean_radius REAL
);
CREATE TABLE shot (
    session_id INTEGER NOT NULL REFERENCES session(id) ON DELETE CASCADE,
    seq INTEGER NOT NULL,
    number INTEGER NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('counted', 'sighter', 'miss')),
    x REAL,
    y REAL,
    score REAL NOT NULL,
    inner_ten INTEGER NOT NULL,
    string INTEGER NOT NULL,
    time REAL NOT NULL,
    raw1 INTEGER,
    raw2 INTEGER,
    raw3 INTEGER,
    raw4 INTEGER,
    temperature INTEGER,
    uncertainty_xx REAL,
    uncertainty_yy REAL,
    uncertainty_xy REAL,
    PRIMARY KEY (session_id, seq)
);
CREATE INDEX session_by_shooter ON session (shooter, discipline, start_time);
)sql";

// Version 1 to 2: the per-shot covariance that precise location gives (unknown for the shots
// already kept), the mean radius of each session (computed below) and the shooter's index.
constexpr const char* kVersion1To2 = R"sql(
ALTER TABLE shot ADD COLUMN uncertainty_xx REAL;
ALTER TABLE shot ADD COLUMN uncertainty_yy REAL;
ALTER TABLE shot ADD COLUMN uncertainty_xy REAL;
ALTER TABLE session ADD COLUMN mean_radius REAL;
CREATE INDEX session_by_shooter ON session (shooter, discipline, start_time);
)sql";

// Version 0 is also SQLite's default for a file that never set one, so the number alone cannot
// tell an empty file from one that already holds tables.
bool has_tables(SqliteConnection& db) {
    SqliteStatement query = db.prepare("SELECT count(*) FROM sqlite_master WHERE name = 'session'");
    return query.step() && query.integer(0) > 0;
}

void fill_mean_radii(SqliteConnection& db) {
    SqliteStatement ids = db.prepare("SELECT id FROM session");
    // These are the shots that history_session averages too: sighters are left out, and a miss has
    // no position.
    SqliteStatement positions = db.prepare(
        "SELECT x, y FROM shot WHERE session_id = ?1 AND kind = 'counted' AND x IS NOT NULL "
        "AND y IS NOT NULL");
    SqliteStatement update = db.prepare("UPDATE session SET mean_radius = ?2 WHERE id = ?1");
    while (ids.step()) {
        const std::int64_t id = ids.integer(0);
        std::vector<std::array<double, 2>> points;
        positions.bind(1, id);
        while (positions.step()) points.push_back({positions.real(0), positions.real(1)});
        // SQLite refuses new parameters on a statement that has been stepped and not reset, so
        // this must come before the next session's bind.
        positions.reset();
        // A session without a located counted shot gives no mean radius and is stored as NULL.
        update.bind(1, id).bind(2, mean_radius(points));
        update.run();
    }
}

}  // namespace

void migrate_history(SqliteConnection& db) {
    int version = db.user_version();
    if (version == kHistorySchemaVersion) return;
    if (version > kHistorySchemaVersion) {
        throw HistoryError("history database of schema version " + std::to_string(version) +
                           " is newer than this station's " +
                           std::to_string(kHistorySchemaVersion));
    }
    SqliteTransaction transaction(db);
    version = db.user_version();  // another station may have migrated it meanwhile
    // If another station finished the migration before the lock was granted, no branch applies and
    // the same number is simply set again.
    if (version == 0 && !has_tables(db)) {
        db.exec(kCreateVersion2);
    } else if (version == 1) {
        db.exec(kVersion1To2);
        fill_mean_radii(db);
    } else if (version != kHistorySchemaVersion) {
        throw HistoryError("history database without a known schema version");
    }
    db.set_user_version(kHistorySchemaVersion);
    transaction.commit();
}

}  // namespace halvik

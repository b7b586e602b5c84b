/*
 * Checks the results file from both sides: through the store, which must give back after a reopen
 * what it was given, and through a raw SQLite connection, which sees the journal mode and tables
 * without the store's help. Every record hangs on an id: the event's for start list and matches,
 * the match's for shots, notes and differences.
 */
#include "range_control/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/temp_data_dir.h"

namespace halvik::range {
namespace {

TEST(SqliteStore, keeps_everything_across_a_reopen_in_wal_mode) {
    testing::TempDataDir dir;
    const auto file = dir.root() / "results.sqlite";
    // The quotes and the semicolon would break or change an SQL statement built by pasting values
    // in; they must come back as plain text.
    const StartEntry anna{1,    3, "Anna 'O\"Brien", "Club; DROP TABLE shots", "airrifle", "M",
                          true, 60};
    long long match = 0;
    {
        // The inner scope destroys this store, so the checks after it can only be met from the
        // file.
        SqliteStore store(file);
        EXPECT_EQ(store.schema_version(), SqliteStore::kSchemaVersion);
        const long long event = store.open_event("Club evening");
        EXPECT_EQ(store.open_event("Club evening"), event);
        store.save_start_list(event, StartList({anna}));
        match = store.add_match(event, anna, "2027-01-04T01:00:00Z");
        EXPECT_TRUE(store.add_shot(
            {match, 1, "10.4", 10.4, 10.4, -3.2, 41.1, false, true, "upload", "t1"}));
        // Match and shot number identify a shot: a second shot 1 returns false and the first one,
        // 10.4, stays.
        EXPECT_FALSE(
            store.add_shot({match, 1, "9.0", 9.0, 9.0, 0, 0, false, false, "upload", "t2"}));
        store.add_note(match, 3, "sighters started", "t3");
        store.add_difference({match, 1, "10.4 -3.2 41.1", "9.0 0.0 0.0", "t4"});
    }
    SqliteStore store(file);
    // Opening by name must find the stored event; a fresh one would have no start list or matches.
    const long long event = store.open_event("Club evening");
    EXPECT_EQ(store.start_list(event).entries(), std::vector<StartEntry>{anna});
    const auto matches = store.matches(event);
    ASSERT_EQ(matches.size(), 1U);
    EXPECT_EQ(matches[0].entry, anna);
    EXPECT_EQ(store.shots(match), (std::vector<StoredShot>{{match, 1, "10.4", 10.4, 10.4, -3.2,
                                                            41.1, false, true, "upload", "t1"}}));
    EXPECT_EQ(store.notes(match), std::vector<std::string>{"sighters started"});
    ASSERT_EQ(store.differences(match).size(), 1U);
    EXPECT_EQ(store.differences(match)[0].reported, "9.0 0.0 0.0");

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    // SQLite will not close a connection that still has an unfinalized statement, and the text
    // read above lives only as long as the statement.
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

TEST(SqliteStore, a_file_of_a_newer_schema_is_refused_untouched) {
    testing::TempDataDir dir;
    const auto file = dir.root() / "newer.sqlite";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    EXPECT_THROW(SqliteStore store(file), StoreError);
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // This table lists every table and index of the file, so 0 shows that the refusal came before
    // any was created.
    sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 0);
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

}  // namespace
}  // namespace halvik::range

// The history file on a real SQLite database in a temporary folder.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "history/history_csv.h"
#include "history/history_database.h"
#include "history_fixtures.h"
#include "sqlite/sqlite_connection.h"
#include "support/temp_data_dir.h"

namespace halvik::testing {
namespace {

// Exercises HistoryDatabase against a real file: sessions from made_up_session are written, read
// back, filtered and exported, and files that are old, damaged or locked are opened. Each test
// gets its own fixture and so its own temporary folder, and no rows pass from one test to the
// next. Connections are locals of the test bodies, so they are closed before dir_ is destroyed.
// Some tests open a second, plain SqliteConnection on the same path to look at the file or to hold
// its lock from outside.
class HistoryDatabaseTest : public ::testing::Test {
  protected:
    std::filesystem::path file() const { return dir_.root() / kHistoryFileName; }
    TempDataDir dir_;
};

// Counts CRLF pairs, moving two characters past each hit, so "a\r\nb\r\n" gives 2. A bare "\n" is
// not counted, nor is text after the last pair. The result equals the number of rows only because
// no made-up field holds a CRLF itself.
std::size_t line_count(const std::string& text) {
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2)) {
        ++lines;
    }
    return lines;
}

TEST_F(HistoryDatabaseTest, a_thousand_sessions_of_sixty_shots_are_written_read_and_exported) {
    const auto begin = std::chrono::steady_clock::now();
    {
        // The inner block closes this connection before the clock is read and the file is opened
        // again, so the cost of closing counts as writing time.
        HistoryDatabase db(file());
        for (int i = 0; i < 1000; ++i) db.write(made_up_session(i, 60));
    }
    const auto written = std::chrono::steady_clock::now();

    HistoryDatabase db(file());  // opened afresh: everything came from the file
    const auto sessions = db.sessions();
    ASSERT_EQ(sessions.size(), 1000u);
    // Both ends and two between. 0 and 999 divide by three and are standalone matches, 1 and 499
    // are practice, so both kinds are read back.
    for (int i : {0, 1, 499, 999}) {
        const HistorySession expected = made_up_session(i, 60);
        // Session i starts i * 3600 after session 0, which is why ordering by start time puts it
        // at index i.
        const HistorySession& got = sessions[static_cast<std::size_t>(i)];  // by start time
        EXPECT_EQ(got.key, expected.key);
        EXPECT_EQ(got.shooter, expected.shooter);
        EXPECT_EQ(got.kind, expected.kind);
        EXPECT_DOUBLE_EQ(got.total, expected.total);
        // Every tenth shot is an inner ten, so 60 shots hold 6.
        EXPECT_EQ(got.inner_tens, 6);
        EXPECT_EQ(got.shots_counted, 60);
        EXPECT_EQ(got.start_time, expected.start_time);
        EXPECT_EQ(got.mean_radius, expected.mean_radius);
        const auto shots = db.shots(got.id);
        ASSERT_EQ(shots.size(), 60u);
        for (std::size_t n = 0; n < shots.size(); ++n) {
            const HistoryShot& e = expected.shots[n];
            EXPECT_EQ(shots[n].seq, e.seq);
            // Positions are compared for exact equality, not nearness, so storing them must not
            // round the doubles.
            EXPECT_EQ(shots[n].x, e.x);
            EXPECT_EQ(shots[n].y, e.y);
            EXPECT_EQ(shots[n].score, e.score);
            EXPECT_EQ(shots[n].inner_ten, e.inner_ten);
            // Only shot 3 has a covariance; for the other 59 this checks that an absent one comes
            // back absent, not as zeros.
            EXPECT_EQ(shots[n].uncertainty, e.uncertainty);
            EXPECT_EQ(shots[n].raw, e.raw);
            EXPECT_EQ(shots[n].temperature, e.temperature);
        }
    }

    std::ostringstream sessions_csv, shots_csv;
    write_sessions_csv(sessions_csv, sessions);
    write_shots_csv(shots_csv, db.all_shots());
    EXPECT_EQ(line_count(sessions_csv.str()), 1001u);  // the header and one row per session
    // 1000 sessions of 60 shots, and the header.
    EXPECT_EQ(line_count(shots_csv.str()), 60001u);
    const auto done = std::chrono::steady_clock::now();
    using ms = std::chrono::milliseconds;
    // The times are printed and not checked, so a slow machine does not fail the test.
    std::printf("1000 sessions of 60 shots: written in %lld ms, read and exported in %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<ms>(written - begin).count()),
                static_cast<long long>(std::chrono::duration_cast<ms>(done - written).count()));
}

TEST_F(HistoryDatabaseTest, the_same_session_written_again_is_updated_in_place) {
    HistoryDatabase db(file());
    const auto first = db.write(made_up_session(1, 10));
    db.write(made_up_session(2, 10));
    // The key "session-1" is made from the index alone, so a different length and shooter still
    // mean the same session, and the write has to return the same id.
    HistorySession longer = made_up_session(1, 20);
    longer.shooter = "Ada Lind-Berg";
    EXPECT_EQ(db.write(longer), first);

    const auto sessions = db.sessions();
    ASSERT_EQ(sessions.size(), 2u);
    // Session 1 starts an hour before session 2, so it stays first in the list after being
    // rewritten.
    EXPECT_EQ(sessions[0].id, first);
    EXPECT_EQ(sessions[0].shooter, "Ada Lind-Berg");
    EXPECT_EQ(sessions[0].shots_counted, 20);
    EXPECT_EQ(db.shots(first).size(), 20u);  // the old shots were replaced, not added to
}

TEST_F(HistoryDatabaseTest, sessions_and_shots_are_filtered_by_shooter_and_discipline) {
    HistoryDatabase db(file());
    db.write(made_up_session(1, 5, "Ada", "10m_air_rifle"));
    db.write(made_up_session(2, 6, "Ada", "10m_air_pistol"));
    db.write(made_up_session(3, 7, "Bo 'O\"Hara", "10m_air_rifle"));  // quotes stay values

    // An empty optional leaves that column unrestricted; when both are given, both must match. The
    // sessions have 5, 6 and 7 shots, so a shot count tells which one was found.
    EXPECT_EQ(db.sessions({"Ada", std::nullopt}).size(), 2u);
    EXPECT_EQ(db.sessions({std::nullopt, "10m_air_rifle"}).size(), 2u);
    const auto one = db.sessions({"Bo 'O\"Hara", "10m_air_rifle"});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].shots_counted, 7);
    EXPECT_EQ(db.all_shots({"Ada", "10m_air_pistol"}).size(), 6u);
    // Ada has two sessions but is listed once.
    EXPECT_EQ(db.shooters(), (std::vector<std::string>{"Ada", "Bo 'O\"Hara"}));
}

TEST_F(HistoryDatabaseTest, a_version_1_file_is_migrated_on_opening) {
    build_version_1_file(file());
    HistoryDatabase db(file());
    // Opening the file is enough to migrate it; no separate call is made before the version is
    // read.
    EXPECT_EQ(db.schema_version(), kHistorySchemaVersion);

    const auto sessions = db.sessions();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].key, "a1b2c3d4e5f60718");
    EXPECT_DOUBLE_EQ(sessions[0].total, 30.9);
    // The mean radius is computed from the kept positions: of (0,0), (3,0), (0,4)...
    ASSERT_TRUE(sessions[0].mean_radius);
    // The mean point is (1, 4/3), the distances from it are about 1.667, 2.404 and 2.848, and
    // their mean is 2.306.
    EXPECT_NEAR(*sessions[0].mean_radius, 2.306122921805057, 1e-12);
    // ...of the counted shots only: the sighter and the miss stay out.
    ASSERT_TRUE(sessions[1].mean_radius);
    EXPECT_NEAR(*sessions[1].mean_radius, std::sqrt(2.0), 1e-12);
    EXPECT_EQ(sessions[1].start_time, std::nullopt);

    const auto shots = db.shots(sessions[0].id);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[2].raw, (std::array<int, 4>{1002, 1012, 1022, 1032}));
    EXPECT_EQ(shots[2].uncertainty, std::nullopt);  // version 1 kept none
    EXPECT_EQ(db.shots(sessions[1].id)[3].x, std::nullopt);

    // The migrated file takes new sessions, and opens again without migrating.
    db.write(made_up_session(7, 3));
    // This second connection is opened while db is still open, and sees the two migrated sessions
    // and the new one.
    EXPECT_EQ(HistoryDatabase(file()).sessions().size(), 3u);
}

TEST_F(HistoryDatabaseTest, the_file_is_in_write_ahead_log_mode) {
    HistoryDatabase db(file());
    // Write-ahead logging is recorded in the database file itself, so a separate connection that
    // sets nothing reports it too.
    SqliteConnection raw(file());
    SqliteStatement mode = raw.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.text(0), "wal");
}

TEST_F(HistoryDatabaseTest, a_file_it_cannot_use_is_a_history_error_that_says_why) {
    // Each case has make build the bad file, and reason is a part of the message that the error
    // must contain.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"corrupt",
         [](const std::filesystem::path& f) {
             // The bytes lack the header that a SQLite file starts with.
             std::ofstream(f, std::ios::binary) << std::string(8192, 'x');
         },
         "file is not a database"},
        {"newer",
         [](const std::filesystem::path& f) {
             HistoryDatabase db(f);
             // Changes the version behind the back of the open db; both connections are closed
             // when the lambda returns, before the file is tried again.
             SqliteConnection(f).exec("PRAGMA user_version = 9");
         },
         "schema version 9 is newer"},
        {"unversioned",
         [](const std::filesystem::path& f) {
             // SQLite leaves user_version at 0 in a new file, so this one has a table but no
             // version.
             SqliteConnection(f).exec("CREATE TABLE session (id INTEGER)");
         },
         "without a known schema version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = dir_.root() / (std::string(c.name) + ".sqlite");
        c.make(f);
        try {
            HistoryDatabase db(f);
            // The error may come from opening or from this first write; the test accepts either,
            // as long as it is a HistoryError.
            db.write(made_up_session(1, 1));
            ADD_FAILURE() << "no error";
        } catch (const HistoryError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST_F(HistoryDatabaseTest, a_write_while_another_writer_holds_the_file_fails_and_keeps_the_file) {
    HistoryDatabase db(file());
    db.write(made_up_session(1, 4));
    SqliteConnection other(file());
    // IMMEDIATE takes the write lock at once, without waiting for a first change, so the next
    // write meets a held lock.
    other.exec("BEGIN IMMEDIATE");
    try {
        db.write(made_up_session(2, 4));
        ADD_FAILURE() << "no error";
    } catch (const HistoryError& e) {
        EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
    }
    other.exec("ROLLBACK");
    db.write(made_up_session(2, 4));  // the same connection writes again once it is free
    EXPECT_EQ(db.sessions().size(), 2u);
}

}  // namespace
}  // namespace halvik::testing

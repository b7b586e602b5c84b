// The SQLite wrapper: values in and out through bound parameters, errors as the owner's type,
// transactions that roll back, and schema steps that start where the file stands.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "sqlite/sqlite_connection.h"
#include "support/temp_data_dir.h"

namespace halvik::testing {
namespace {

// Sits outside the wrapper's own error types, so a catch of OwnersError can only succeed when the
// raise hook given to the connection was used.
class OwnersError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Passed as the connection's raise hook. It must leave by throwing, since returning from a
// noreturn function is undefined.
[[noreturn]] void raise_owners_error(const std::string& message) {
    throw OwnersError(message);
}

class SqliteConnectionTest : public ::testing::Test {
  protected:
    // Each call gives the same path, so two connections opened in one test share one database
    // file.
    std::filesystem::path file() const { return dir_.root() / "test.sqlite"; }
    TempDataDir dir_;
};

TEST_F(SqliteConnectionTest, values_go_in_bound_and_come_back_as_they_were) {
    SqliteConnection db(file());
    db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT UNIQUE, score REAL, note TEXT)");
    const std::string quoted = "O'Neil\"; DROP TABLE t; --";
    SqliteStatement insert = db.prepare("INSERT INTO t (name, score, note) VALUES (?, ?, ?)");
    insert.bind_all(quoted, 10.4, std::optional<std::string>{});
    EXPECT_TRUE(insert.run_unless_refused());
    EXPECT_EQ(db.last_insert_id(), 1);
    // The statement is bound and run a second time without an explicit reset. The UNIQUE conflict
    // on name comes back as false, not as an exception.
    insert.bind_all(quoted, 9.0, std::optional<std::string>{"again"});
    EXPECT_FALSE(insert.run_unless_refused());  // the name is taken

    SqliteStatement query = db.prepare("SELECT name, score, note, id FROM t");
    ASSERT_TRUE(query.step());
    EXPECT_EQ(query.text(0), quoted);
    EXPECT_DOUBLE_EQ(query.real(1), 10.4);
    EXPECT_TRUE(query.is_null(2));
    EXPECT_EQ(query.optional_integer(3), 1);
    EXPECT_FALSE(query.step());
}

TEST_F(SqliteConnectionTest, a_failure_is_the_owners_error_and_names_its_subject) {
    SqliteConnection owned(file(), {.subject = "results", .raise = raise_owners_error});
    try {
        // SQLite resolves table names while preparing, so the error comes before any step.
        owned.prepare("SELECT * FROM nowhere");
        ADD_FAILURE() << "no error";
    } catch (const OwnersError& e) {
        EXPECT_EQ(std::string(e.what()), "results: no such table: nowhere");
    }
    SqliteConnection plain(file());
    EXPECT_THROW(plain.exec("NOT SQL"), SqliteError);
}

TEST_F(SqliteConnectionTest, a_transaction_left_without_commit_leaves_nothing) {
    SqliteConnection db(file());
    db.exec("CREATE TABLE t (n INTEGER)");
    {
        // The block ends without a commit, so the destructor has to roll the insert back.
        SqliteTransaction transaction(db);
        db.exec("INSERT INTO t VALUES (1)");
    }
    SqliteStatement count = db.prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(count.step());
    EXPECT_EQ(count.integer(0), 0);
}

TEST_F(SqliteConnectionTest, schema_steps_run_from_the_files_version_and_a_failed_one_is_undone) {
    // From version 1, step 0 is skipped and step 1 creates two and raises the version to 2. Step 2
    // creates three, then fails because two exists, so the version stays at 2.
    constexpr std::array<const char*, 3> steps = {
        "CREATE TABLE one (n INTEGER)", "CREATE TABLE two (n INTEGER)",
        "CREATE TABLE three (n INTEGER); CREATE TABLE two (n INTEGER)",  // fails half-way
    };
    SqliteConnection db(file());
    db.exec("CREATE TABLE one (n INTEGER)");
    db.set_user_version(1);  // step 0 already done: it would fail if it ran again
    EXPECT_THROW(migrate_step_by_step(db, steps), SqliteError);
    EXPECT_EQ(db.user_version(), 2);
    // Table three was created before its step failed; a count of 0 shows that the whole step was
    // rolled back.
    SqliteStatement three = db.prepare("SELECT count(*) FROM sqlite_master WHERE name = 'three'");
    ASSERT_TRUE(three.step());
    EXPECT_EQ(three.integer(0), 0);

    // Running either step again would throw, because both tables exist.
    migrate_step_by_step(db, std::span(steps).first(2));  // up to date: nothing to do
    EXPECT_EQ(db.user_version(), 2);
    SqliteStatement mode = db.prepare("PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.text(0), "wal");
}

}  // namespace
}  // namespace halvik::testing

// The same storage cases on every back end: the SQLite file and a PostgreSQL database on a
// throw-away server of this test program.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <thread>

#include "postgres_server.h"
#include "range_control/postgres_store.h"
#include "range_control/sqlite_store.h"
#include "support/temp_data_dir.h"

namespace halvik::range {
namespace {

using testing::PostgresServer;

// Runs each case once per back end, named by the test parameter. Tests work through the
// ResultStore interface from open, and use raw to look at the database without the store's own
// code in between.
class ResultStoreSuite : public ::testing::TestWithParam<std::string> {
  protected:
    bool postgres() const { return GetParam() == "postgresql"; }

    // SQLite needs no preparation, since its file is made when first opened. For PostgreSQL every
    // test gets a fresh database; when no server can run the test is skipped, which also ends
    // SetUp before the null server is used.
    void SetUp() override {
        if (!postgres()) return;
        std::string why;
        server_ = PostgresServer::shared(why);
        if (server_ == nullptr) GTEST_SKIP() << "PostgreSQL cannot run here: " << why;
        uri_ = server_->fresh_database();
    }

    // Each call opens the same database again, so a test can close a store and see what a new one
    // finds.
    std::unique_ptr<ResultStore> open() {
        if (postgres()) return std::make_unique<PostgresStore>(uri_);
        return std::make_unique<SqliteStore>(file_);
    }
    // The version is asked of the concrete store. The cast to a reference throws if the parameter
    // and the store's type ever disagree.
    int schema_version(ResultStore& store) {
        if (postgres()) return dynamic_cast<PostgresStore&>(store).schema_version();
        return dynamic_cast<SqliteStore&>(store).schema_version();
    }

    // What is in the database, read around the store.
    std::string raw(const std::string& sql) {
        // Gives the first column of the first row as text, or an empty string when the statement
        // fails, has no row or yields NULL.
        if (postgres()) return server_->query(uri_, sql);
        sqlite3* db = nullptr;
        sqlite3_open(file_.c_str(), &db);
        sqlite3_stmt* stmt = nullptr;
        std::string value;
        // Prepare compiles only the first statement of the text, so for SQLite raw must be given
        // one statement at a time.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr) {
            // The text belongs to the statement and is gone after finalize, so it is copied first.
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return value;
    }
    // A database written by a later program, with nothing else in it.
    void stamp_newer_schema(int version) {
        if (postgres()) {
            raw("CREATE TABLE schema_version (version INTEGER NOT NULL); INSERT INTO "
                "schema_version VALUES (" +
                std::to_string(version) + ")");
        } else {
            raw("PRAGMA user_version=" + std::to_string(version));
        }
    }
    std::string stored_version() {
        return raw(postgres() ? "SELECT max(version) FROM schema_version" : "PRAGMA user_version");
    }
    std::string table_count() {
        // The PostgreSQL count leaves out schema_version because stamp_newer_schema makes that
        // table itself; an untouched database therefore counts 0 on both back ends.
        return raw(postgres() ? "SELECT count(*) FROM information_schema.tables WHERE "
                                "table_schema = 'public' AND table_name <> 'schema_version'"
                              : "SELECT count(*) FROM sqlite_master");
    }

  private:
    // Must be declared before the file path, which is built from it. The directory object also has
    // to live as long as the store's file is in use.
    halvik::testing::TempDataDir dir_;
    std::filesystem::path file_ = dir_.root() / "results.sqlite";
    PostgresServer* server_ = nullptr;
    std::string uri_;
};

// Quotes, a backslash, letters outside ASCII and a piece of SQL: they come back unchanged only if
// the stores pass values apart from the statement text. The next entry does the same with $1 and
// ?, the parameter marks of the two databases.
const StartEntry kAnna{
    1, 3, "Anna 'O\"Brien \\ Ærø", "Club; DROP TABLE shots; --", "airrifle", "M", true, 60};
const StartEntry kBert{1, 4, "Bert $1 ?", "", "airpistol", "A", false, 40};

TEST_P(ResultStoreSuite, keeps_everything_across_a_reopen_at_this_schema) {
    long long event = 0;
    long long first = 0;
    long long second = 0;
    // Values that only survive when the store keeps every bit of the double.
    const StoredShot exact{0,          2,    "10.4", 10.4,        10.4, 0.1 + 0.2,
                           -1.0 / 3.0, true, false,  "all shots", "t2"};
    {
        // The block closes this store before the second one opens, so what is read below has come
        // from the database and not from memory.
        auto store = open();
        EXPECT_EQ(schema_version(*store), SqliteStore::kSchemaVersion);
        event = store->open_event("Club evening 'A'");
        // Saved with lane 4 first and read back with lane 3 first: the order comes from the
        // entries, not from the saving.
        store->save_start_list(event, StartList({kBert, kAnna}));
        first = store->add_match(event, kAnna, "2027-01-04T01:00:00Z");
        second = store->add_match(event, kBert, "2027-01-04T01:00:01Z");
        StoredShot later = exact;
        later.match_id = first;
        // Shot 2 is stored before shot 1; the read below expects them by number.
        EXPECT_TRUE(store->add_shot(later));
        EXPECT_TRUE(
            store->add_shot({first, 1, "9.0", 9.0, 9.0, -3.2, 41.1, false, true, "upload", "t1"}));
        store->add_sighter(first, 1, "8.7", 1.5, -2.5, "t0");
        store->add_sighter(first, 2, "9.9", 0.0, 0.1, "t0");
        store->add_note(first, 3, "sighters started", "t3");
        store->add_note(first, 3, "match 'started'", "t4");
        // Match id 0 is for notes that belong to no match, here about a lane outside the start
        // list.
        store->add_note(0, 7, "lane 7 is not in the start list", "t5");
        store->add_difference({first, 1, "9.0 -3.2 41.1", "", "t6"});
    }
    auto store = open();
    EXPECT_EQ(schema_version(*store), SqliteStore::kSchemaVersion);
    // Opening an event by a known name returns its id and makes no second event.
    EXPECT_EQ(store->open_event("Club evening 'A'"), event);
    EXPECT_EQ(store->start_list(event).entries(), (std::vector<StartEntry>{kAnna, kBert}));
    const auto matches = store->matches(event);
    ASSERT_EQ(matches.size(), 2U);
    EXPECT_EQ(matches[0].id, first);
    EXPECT_EQ(matches[0].entry, kAnna);
    EXPECT_EQ(matches[0].started_at, "2027-01-04T01:00:00Z");
    EXPECT_EQ(matches[1].id, second);
    EXPECT_EQ(matches[1].entry, kBert);

    StoredShot later = exact;
    later.match_id = first;
    EXPECT_EQ(store->shots(first),
              (std::vector<StoredShot>{
                  {first, 1, "9.0", 9.0, 9.0, -3.2, 41.1, false, true, "upload", "t1"}, later}));
    EXPECT_TRUE(store->shots(second).empty());
    EXPECT_EQ(store->sighters(first), 2);
    EXPECT_EQ(store->sighters(second), 0);
    // Notes come back in the order they were added, without the one filed under match 0.
    EXPECT_EQ(store->notes(first),
              (std::vector<std::string>{"sighters started", "match 'started'"}));
    EXPECT_EQ(store->notes(0), std::vector<std::string>{"lane 7 is not in the start list"});
    const auto differences = store->differences(first);
    ASSERT_EQ(differences.size(), 1U);
    EXPECT_EQ(differences[0].number, 1);
    EXPECT_EQ(differences[0].stored, "9.0 -3.2 41.1");
    EXPECT_EQ(differences[0].reported, "");
    EXPECT_EQ(differences[0].found_at, "t6");
}

TEST_P(ResultStoreSuite, a_shot_is_stored_once_per_match_and_number) {
    auto store = open();
    const long long event = store->open_event("Relay");
    const long long anna = store->add_match(event, kAnna, "t");
    const long long bert = store->add_match(event, kBert, "t");
    const StoredShot shot{anna, 1, "10.4", 10.4, 10.4, 1, 2, false, false, "upload", "t1"};
    EXPECT_TRUE(store->add_shot(shot));
    // Other values under a taken number are turned away with false and the first row stays as it
    // was. The number is free in Bert's match, so the same shot is accepted there.
    EXPECT_FALSE(store->add_shot({anna, 1, "3.0", 3, 3, 9, 9, false, false, "all shots", "t2"}));
    EXPECT_TRUE(store->add_shot({bert, 1, "3.0", 3, 3, 9, 9, false, false, "upload", "t2"}));
    EXPECT_EQ(store->shots(anna), std::vector<StoredShot>{shot});
    EXPECT_EQ(store->shots(bert).size(), 1U);
}

TEST_P(ResultStoreSuite, events_are_found_by_name_and_a_start_list_is_replaced) {
    auto store = open();
    const long long evening = store->open_event("Club evening");
    const long long day = store->open_event("Championship day");
    EXPECT_NE(evening, day);
    EXPECT_EQ(store->open_event("Club evening"), evening);
    store->save_start_list(evening, StartList({kAnna, kBert}));
    store->save_start_list(day, StartList({kAnna}));
    StartEntry moved = kBert;
    moved.relay = 2;
    // Saving replaces the whole list of that event: Anna is gone from it and Bert has moved to
    // relay 2. The other event's list is left alone.
    store->save_start_list(evening, StartList({moved}));
    EXPECT_EQ(store->start_list(evening).entries(), std::vector<StartEntry>{moved});
    EXPECT_EQ(store->start_list(day).entries(), std::vector<StartEntry>{kAnna});
    // A saved start list creates no matches; those come from add_match.
    EXPECT_TRUE(store->matches(day).empty());
}

TEST_P(ResultStoreSuite, lists_every_event_of_the_database_oldest_first) {
    auto store = open();
    EXPECT_TRUE(store->events().empty());
    const long long evening = store->open_event("Club evening");
    const long long day = store->open_event("Championship <day>");
    // Opening the first event again neither adds an entry nor moves it behind the later one.
    store->open_event("Club evening");
    EXPECT_EQ(store->events(),
              (std::vector<EventName>{{evening, "Club evening"}, {day, "Championship <day>"}}));
}

TEST_P(ResultStoreSuite, a_database_of_a_newer_schema_is_refused_untouched) {
    // The stamp has to come before any store opens the database, since a store would build its own
    // schema there.
    stamp_newer_schema(99);
    EXPECT_THROW(open(), StoreError);
    // Refusing must happen before anything is written: the version still reads 99 and no table has
    // been added.
    EXPECT_EQ(stored_version(), "99");
    EXPECT_EQ(table_count(), "0");
}

// The parameter doubles as the test name suffix, so it has to stay within letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, ResultStoreSuite, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& backend) { return backend.param; });

// Only the PostgreSQL store: several officer seats share one database.
class PostgresSeats : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        server_ = PostgresServer::shared(why);
        if (server_ == nullptr) GTEST_SKIP() << "PostgreSQL cannot run here: " << why;
        uri_ = server_->fresh_database();
    }
    PostgresServer* server_ = nullptr;
    std::string uri_;
};

// Four stores are built at the same moment on an empty database. One of them must create the
// schema while the others wait or find it done.
TEST_F(PostgresSeats, seats_starting_at_once_build_the_schema_once_and_see_each_others_shots) {
    std::vector<std::unique_ptr<PostgresStore>> seats(4);
    // Every thread writes only to its own slot in the two vectors, which are sized beforehand, so
    // no lock is needed.
    std::vector<std::string> errors(seats.size());
    {
        // The threads join when this block ends, so the seats and errors are complete before they
        // are read.
        std::vector<std::jthread> starting;
        for (std::size_t i = 0; i < seats.size(); ++i) {
            starting.emplace_back([&, i] {
                // An exception leaving a thread would end the whole test program; its text is kept
                // and shown by the assertion below.
                try {
                    seats[i] = std::make_unique<PostgresStore>(uri_);
                } catch (const std::exception& e) {
                    errors[i] = e.what();
                }
            });
        }
    }
    for (std::size_t i = 0; i < seats.size(); ++i) ASSERT_TRUE(seats[i]) << errors[i];
    // A second seat building the schema again would have left a second row here.
    EXPECT_EQ(server_->query(uri_, "SELECT count(*) FROM schema_version"), "1");
    // Event, match, shot and reading each go through a different seat, so the ids and rows must be
    // visible across connections.
    const long long event = seats[0]->open_event("Championship");
    EXPECT_EQ(seats[1]->open_event("Championship"), event);
    const long long match = seats[2]->add_match(event, kAnna, "t");
    EXPECT_TRUE(seats[3]->add_shot({match, 1, "9.5", 9.5, 9, 0, 0, false, false, "upload", "t"}));
    EXPECT_EQ(seats[0]->shots(match).size(), 1U);
}

TEST(PostgresStore, a_server_that_cannot_be_reached_is_told) {
    try {
        // A host that begins with a slash is taken as a socket directory, and this one does not
        // exist, so the failure needs no network.
        PostgresStore store("postgresql:///results?host=/nonexistent-halvik-socket");
        FAIL() << "connected";
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("cannot connect to the database"));
    }
}

}  // namespace
}  // namespace halvik::range

#pragma once
// A thin owner of an SQLite connection and its prepared statements. Every value goes in as a
// bound parameter; every failure is a HistoryError that names what failed and SQLite's reason.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "history/history_records.h"

struct sqlite3;
struct sqlite3_stmt;

namespace halvik {

class SqliteStatement {
  public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1, as SQLite numbers them.
    SqliteStatement& bind(int index, double value);
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
    SqliteStatement& bind(int index, bool value) { return bind(index, std::int64_t{value}); }
    SqliteStatement& bind(int index, std::string_view value);
    SqliteStatement& bind(int index, const char* value) {
        return bind(index, std::string_view(value));
    }
    SqliteStatement& bind(int index, const std::string& value) {
        return bind(index, std::string_view(value));
    }
    SqliteStatement& bind_null(int index);
    template <typename T>
    SqliteStatement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bind_null(index);
    }

    // True while a row is there to read; false when done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Ready for new parameters.
    void reset();

    bool is_null(int column) const;
    double real(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::optional<double> optional_real(int column) const;
    std::optional<std::int64_t> optional_integer(int column) const;

  private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

class SqliteConnection {
  public:
    // Opens (and creates) the file read-write; throws HistoryError.
    explicit SqliteConnection(const std::filesystem::path& file);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs fixed SQL text (no values of the user's in it).
    void exec(const char* sql);
    SqliteStatement prepare(std::string_view sql) { return SqliteStatement(db_, sql); }
    std::int64_t last_insert_id() const;
    sqlite3* handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

// "What: reason" with SQLite's text for the connection's latest error.
[[noreturn]] void throw_sqlite_error(sqlite3* db, std::string_view what);

// BEGIN IMMEDIATE now, ROLLBACK unless commit() ran.
class SqliteTransaction {
  public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void commit();

  private:
    SqliteConnection& connection_;
    bool done_ = false;
};

}  // namespace halvik

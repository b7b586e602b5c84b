#pragma once
// A thin owner of an SQLite connection and its prepared statements. Every value goes in as a
// bound parameter. Every failure names what failed and SQLite's reason, and is thrown as the
// caller's own error type (SqliteError unless the connection was given another).

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace halvik {

class SqliteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws the message as the owner's error type; it must not return.
using SqliteRaise = void (*)(const std::string& message);

struct SqliteOptions {
    // Starts every error text: "<subject>: <reason>".
    std::string subject = "database";
    // How long a write waits for another writer before it fails.
    int busy_timeout_ms = 250;
    SqliteRaise raise = nullptr;
};

class SqliteStatement {
  public:
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1, as SQLite numbers them.
    SqliteStatement& bind(int index, double value);
    template <std::integral T>
    SqliteStatement& bind(int index, T value) {
        return bind_integer(index, static_cast<std::int64_t>(value));
    }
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
    // The values to parameters 1, 2, ... in turn.
    template <typename... Values>
    SqliteStatement& bind_all(const Values&... values) {
        int index = 0;
        (bind(++index, values), ...);
        return *this;
    }

    // True while a row is there to read; false when done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Runs a statement that returns no rows; false when a constraint refused it.
    bool run_unless_refused();
    // Ready for new parameters.
    void reset();

    bool is_null(int column) const;
    double real(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::optional<double> optional_real(int column) const;
    std::optional<std::int64_t> optional_integer(int column) const;

  private:
    friend class SqliteConnection;
    SqliteStatement(const class SqliteConnection& connection, std::string_view sql);
    SqliteStatement& bind_integer(int index, std::int64_t value);
    void check(int result) const;

    const SqliteConnection& connection_;
    sqlite3_stmt* statement_ = nullptr;
};

class SqliteConnection {
  public:
    // Opens (and creates) the file read-write, with the write-ahead log and foreign keys on.
    SqliteConnection(const std::filesystem::path& file, SqliteOptions options = {});
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs fixed SQL text (no values of the user's in it).
    void exec(const char* sql);
    SqliteStatement prepare(std::string_view sql) const { return SqliteStatement(*this, sql); }
    std::int64_t last_insert_id() const;

    // The schema version kept in the file (its `user_version`).
    int user_version() const;
    void set_user_version(int version);

    // Throws "<subject>: <SQLite's latest reason>".
    [[noreturn]] void fail() const;
    // Throws "<subject>: <reason>" as the owner's error type.
    [[noreturn]] void fail(const std::string& reason) const;

  private:
    [[noreturn]] void fail_opening(const std::filesystem::path& file,
                                   const std::string& reason) const;
    [[noreturn]] void raise(const std::string& message) const;

    friend class SqliteStatement;
    friend class SqliteTransaction;
    sqlite3* db_ = nullptr;
    SqliteOptions options_;
};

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

// Brings the file up from its version one step at a time, each step in a transaction of its
// own: steps[v] takes version v to v + 1. A file newer than the steps is left for the caller.
void migrate_step_by_step(SqliteConnection& connection, std::span<const char* const> steps);

}  // namespace halvik

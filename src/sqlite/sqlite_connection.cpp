/*
 * Wraps SQLite's C calls so that handles are released by destructors and failures become
 * exceptions. Statements borrow their connection and report through it, so they must be destroyed
 * before it. Error texts come from the connection's latest message, which has to be read before
 * another call replaces it. Transactions and schema migration are built on the same connection.
 */
#include "sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <utility>

namespace halvik {

SqliteStatement::SqliteStatement(const SqliteConnection& connection, std::string_view sql)
    : connection_(connection) {
    // The length is passed along, so the text needs no terminator. Only the first statement in it
    // is compiled. On failure SQLite leaves the handle null, so nothing is left to finalise.
    check(sqlite3_prepare_v2(connection.db_, sql.data(), static_cast<int>(sql.size()), &statement_,
                             nullptr));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

void SqliteStatement::check(int result) const {
    if (result != SQLITE_OK) connection_.fail();
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
    check(sqlite3_bind_double(statement_, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind_integer(int index, std::int64_t value) {
    check(sqlite3_bind_int64(statement_, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before the
    // statement runs.
    check(sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement& SqliteStatement::bind_null(int index) {
    check(sqlite3_bind_null(statement_, index));
    return *this;
}

bool SqliteStatement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    // fail() does not return, so no value is needed after it.
    connection_.fail();
}

void SqliteStatement::run() {
    while (step()) {
    }
    reset();
}

bool SqliteStatement::run_unless_refused() {
    const int result = sqlite3_step(statement_);
    // Extended result codes are on, and the low byte holds the primary code: a unique violation,
    // 2067, gives 2067 & 0xFF = 19, which is SQLITE_CONSTRAINT.
    if ((result & 0xFF) == SQLITE_CONSTRAINT) {
        reset();
        return false;
    }
    if (result != SQLITE_DONE && result != SQLITE_ROW) connection_.fail();
    reset();
    return true;
}

// A reset alone would keep the old bindings; clearing them makes a parameter that is not bound
// again NULL. The result of sqlite3_reset only repeats the last step's failure and is ignored.
void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool SqliteStatement::is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

double SqliteStatement::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::text(int column) const {
    // The text is fetched before its size, since fetching may convert the value and change the
    // byte count. NULL comes back as an empty string; is_null() tells the two apart.
    const auto* bytes = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

std::optional<double> SqliteStatement::optional_real(int column) const {
    // SQLite reads NULL as 0.0, so it has to be tested for first.
    if (is_null(column)) return std::nullopt;
    return real(column);
}

std::optional<std::int64_t> SqliteStatement::optional_integer(int column) const {
    if (is_null(column)) return std::nullopt;
    return integer(column);
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file, SqliteOptions options)
    : options_(std::move(options)) {
    const int result = sqlite3_open_v2(file.string().c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        // A failed open can still leave a handle. Its message is copied before the close frees it,
        // and the close happens here because a throwing constructor gets no destructor call.
        const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        fail_opening(file, reason);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, options_.busy_timeout_ms);
    try {
        // The mode stays with the file; readers and the one writer no longer block each other,
        // and a killed writer leaves the last committed state.
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA foreign_keys = ON");
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close(db_);  // statements are finalised by their owners first
}

void SqliteConnection::fail() const {
    fail(db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory");
}

void SqliteConnection::fail(const std::string& reason) const {
    raise(options_.subject + ": " + reason);
}

void SqliteConnection::fail_opening(const std::filesystem::path& file,
                                    const std::string& reason) const {
    raise(options_.subject + " " + file.string() + ": " + reason);
}

void SqliteConnection::raise(const std::string& message) const {
    if (options_.raise != nullptr) options_.raise(message);
    // Reached when no raise function was given, and also keeps the no-return promise if one
    // returns.
    throw SqliteError(message);
}

void SqliteConnection::exec(const char* sql) {
    // One text may hold several statements; the first failure stops the rest.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

std::int64_t SqliteConnection::last_insert_id() const {
    return sqlite3_last_insert_rowid(db_);
}

int SqliteConnection::user_version() const {
    SqliteStatement query = prepare("PRAGMA user_version");
    return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

void SqliteConnection::set_user_version(int version) {
    // The pragma takes no bound parameter; the number is the program's own.
    exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection) {
    // Takes the write lock at once, so waiting for another writer happens here and not halfway
    // through the work. SQLite refuses a BEGIN inside an open transaction, so these cannot be
    // nested.
    connection_.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    // Calls SQLite directly because exec() throws, and this may run while another exception is
    // unwinding.
    if (!done_) sqlite3_exec(connection_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
    connection_.exec("COMMIT");
    // Set only after COMMIT succeeded; if it throws, the destructor still rolls back.
    done_ = true;
}

void migrate_step_by_step(SqliteConnection& connection, std::span<const char* const> steps) {
    // A file at version 1 with three steps runs steps[1] and steps[2] and ends at version 3.
    for (int version = connection.user_version(); version < static_cast<int>(steps.size());
         ++version) {
        SqliteTransaction transaction(connection);
        connection.exec(steps[static_cast<std::size_t>(version)]);
        // Written in the step's own transaction, so schema and version change together and a
        // failed step can be run again.
        connection.set_user_version(version + 1);
        transaction.commit();
    }
}

}  // namespace halvik

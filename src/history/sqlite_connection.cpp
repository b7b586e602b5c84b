/*
 * Wraps SQLite's C calls so that handles are released by destructors and failed calls surface as
 * HistoryError. A connection prepares statements, which are bound, stepped and read column by
 * column, and a transaction object rolls back unless it was committed. Statements and transactions
 * hold on to the connection's handle or a reference to it, so they must be gone before the
 * connection is.
 */
#include "history/sqlite_connection.h"

#include <sqlite3.h>

namespace halvik {

namespace {

// A locked database waits this long for the other writer before the write fails: long enough
// for a reader's short transaction, short enough that the window does not seem to hang.
constexpr int kBusyTimeoutMs = 250;

}  // namespace

// sqlite3_errmsg describes the connection's most recent call, so this has to run before anything
// else uses the connection.
void throw_sqlite_error(sqlite3* db, std::string_view what) {
    const char* reason = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    throw HistoryError(std::string(what) + ": " + reason);
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    // Only the first statement in the text is compiled, as no tail pointer is asked for; scripts
    // of several statements go through SqliteConnection::exec. On failure SQLite leaves statement_
    // null, so nothing is left to finalise although the destructor will not run.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
        SQLITE_OK) {
        throw_sqlite_error(db, "history query");
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
    if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK) {
        throw_sqlite_error(db_, "history value");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) {
        throw_sqlite_error(db_, "history value");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the viewed text may be gone before the
    // statement is stepped.
    if (sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
        throw_sqlite_error(db_, "history value");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bind_null(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) {
        throw_sqlite_error(db_, "history value");
    }
    return *this;
}

bool SqliteStatement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    throw_sqlite_error(db_, "history database");
}

void SqliteStatement::run() {
    while (step()) {
    }
    reset();
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    // sqlite3_reset keeps the bound values. Clearing them turns a parameter that is not bound
    // again into NULL instead of the previous row's value.
    sqlite3_clear_bindings(statement_);
}

bool SqliteStatement::is_null(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

// SQLite reads a NULL column as 0 here, so a column that may be NULL needs optional_real or
// is_null.
double SqliteStatement::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::text(int column) const {
    // The text is fetched before its size, because this call may convert the value and the byte
    // count must be that of the converted text.
    const auto* bytes = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

std::optional<double> SqliteStatement::optional_real(int column) const {
    if (is_null(column)) return std::nullopt;
    return real(column);
}

std::optional<std::int64_t> SqliteStatement::optional_integer(int column) const {
    if (is_null(column)) return std::nullopt;
    return integer(column);
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
    const int result = sqlite3_open_v2(file.string().c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The message belongs to that
        // handle, so it is copied before the close, which is done here because a throwing
        // constructor never reaches the destructor.
        const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw HistoryError("history database " + file.string() + ": " + reason);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close(db_);  // statements are finalised by their owners first
}

void SqliteConnection::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw_sqlite_error(db_, "history database");
    }
}

std::int64_t SqliteConnection::last_insert_id() const {
    return sqlite3_last_insert_rowid(db_);
}

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection) {
    // Takes the write lock at once, so waiting for another writer happens here and not at the
    // first change.
    connection_.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    // Calls SQLite directly because exec would throw, and an exception must not leave a
    // destructor.
    if (!done_) sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
    connection_.exec("COMMIT");
    // Set only once COMMIT has succeeded; if it throws, the destructor still rolls back.
    done_ = true;
}

}  // namespace halvik

/*
 * Keeps sessions and their shots in SQLite and turns rows back into records. The constructor
 * migrates the schema before any other method can use the shared connection. write() stores a
 * session and replaces its shots in one transaction, while the readers select the fixed column
 * lists below and decode them by position. A filtered query is made in two steps, filter_clause
 * for the SQL text and bind_filter for the values, and both must number the parameters alike.
 */
#include "history/history_database.h"

#include "history/history_schema.h"
#include "sqlite/sqlite_connection.h"

namespace halvik {
namespace {

// read_session reads these by index, id as 0 to mean_radius as 14, so a change of order here must
// be made there too.
constexpr const char* kSessionColumns =
    "id, session_key, shooter, club, discipline, decimals, series, date, start_time, end_time, "
    "kind, total, inner_tens, shots_counted, mean_radius";

// read_shot depends on this order, and all_shots splits the text at each comma and space, so keep
// that exact separator and plain column names.
constexpr const char* kShotColumns =
    "seq, number, kind, x, y, score, inner_ten, string, time, raw1, raw2, raw3, raw4, "
    "temperature, uncertainty_xx, uncertainty_yy, uncertainty_xy";

// Leaves shots empty; session() fills them with a second query.
HistorySession read_session(const SqliteStatement& row) {
    HistorySession s;
    s.id = row.integer(0);
    s.key = row.text(1);
    s.shooter = row.text(2);
    s.club = row.text(3);
    s.discipline = row.text(4);
    s.decimals = row.integer(5) != 0;
    s.series = row.text(6);
    s.date = row.text(7);
    s.start_time = row.optional_real(8);
    s.end_time = row.optional_real(9);
    // A kind text that matches no known kind is read as practice instead of failing the whole
    // query.
    s.kind = session_kind_from_text(row.text(10)).value_or(SessionKind::practice);
    s.total = row.real(11);
    s.inner_tens = static_cast<int>(row.integer(12));
    s.shots_counted = static_cast<int>(row.integer(13));
    s.mean_radius = row.optional_real(14);
    return s;
}

// The columns from `first` on, as kShotColumns names them.
HistoryShot read_shot(const SqliteStatement& row, int first) {
    HistoryShot s;
    s.seq = static_cast<int>(row.integer(first));
    s.number = static_cast<int>(row.integer(first + 1));
    s.kind = row.text(first + 2);
    s.x = row.optional_real(first + 3);
    s.y = row.optional_real(first + 4);
    s.score = row.real(first + 5);
    s.inner_ten = row.integer(first + 6) != 0;
    s.string = static_cast<int>(row.integer(first + 7));
    s.time = row.real(first + 8);
    // raw1 stands for all four columns, because write() binds either all of them or none. The same
    // holds for uncertainty_xx and its two companions below.
    if (!row.is_null(first + 9)) {
        s.raw = std::array<int, 4>{};
        for (int i = 0; i < 4; ++i) (*s.raw)[i] = static_cast<int>(row.integer(first + 9 + i));
    }
    if (auto t = row.optional_integer(first + 13)) s.temperature = static_cast<int>(*t);
    if (!row.is_null(first + 14)) {
        s.uncertainty = {row.real(first + 14), row.real(first + 15), row.real(first + 16)};
    }
    return s;
}

// " WHERE ..." for the filter, its values bound from parameter 1 on.
std::string filter_clause(const HistoryFilter& filter, const char* table) {
    std::string clause;
    int index = 1;
    // Parameters are numbered only for the values present: both give " WHERE session.shooter = ?1
    // AND session.discipline = ?2", a discipline alone takes ?1. Column names come from this list
    // and values are bound, so no filter text enters the SQL.
    for (const auto& [value, column] :
         {std::pair{&filter.shooter, "shooter"}, std::pair{&filter.discipline, "discipline"}}) {
        if (!*value) continue;
        clause += clause.empty() ? " WHERE " : " AND ";
        clause += std::string(table) + "." + column + " = ?" + std::to_string(index++);
    }
    return clause;
}

// Must test the same fields in the same order as filter_clause, or a value lands on the wrong
// parameter.
void bind_filter(SqliteStatement& statement, const HistoryFilter& filter) {
    int index = 1;
    if (filter.shooter) statement.bind(index++, *filter.shooter);
    if (filter.discipline) statement.bind(index++, *filter.discipline);
}

[[noreturn]] void raise_history_error(const std::string& message) {
    throw HistoryError(message);
}

SqliteOptions history_connection() {
    // A locked file waits this long for the other writer before the write fails: long enough
    // for a reader's short transaction, short enough that the window does not seem to hang.
    return {.subject = "history database", .busy_timeout_ms = 250, .raise = raise_history_error};
}

}  // namespace

// If the migration throws, construction fails and the connection is released, so no
// HistoryDatabase exists on an unmigrated file.
HistoryDatabase::HistoryDatabase(const std::filesystem::path& file)
    : db_(std::make_unique<SqliteConnection>(file, history_connection())) {
    migrate_history(*db_);
}

// Defined here because the header only declares SqliteConnection, and unique_ptr needs the
// complete type to delete it.
HistoryDatabase::~HistoryDatabase() = default;

std::int64_t HistoryDatabase::write(const HistorySession& s) {
    SqliteTransaction transaction(*db_);
    // The key, not s.id, decides whether this inserts or updates. DO UPDATE keeps the existing row
    // and its id, which INSERT OR REPLACE would not, and RETURNING yields the id in both cases.
    SqliteStatement upsert = db_->prepare(
        "INSERT INTO session (session_key, shooter, club, discipline, decimals, series, date, "
        "start_time, end_time, kind, total, inner_tens, shots_counted, mean_radius) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) "
        "ON CONFLICT (session_key) DO UPDATE SET shooter = excluded.shooter, "
        "club = excluded.club, discipline = excluded.discipline, decimals = excluded.decimals, "
        "series = excluded.series, date = excluded.date, start_time = excluded.start_time, "
        "end_time = excluded.end_time, kind = excluded.kind, total = excluded.total, "
        "inner_tens = excluded.inner_tens, shots_counted = excluded.shots_counted, "
        "mean_radius = excluded.mean_radius "
        "RETURNING id");
    upsert.bind(1, s.key)
        .bind(2, s.shooter)
        .bind(3, s.club)
        .bind(4, s.discipline)
        .bind(5, s.decimals)
        .bind(6, s.series)
        .bind(7, s.date)
        .bind(8, s.start_time)
        .bind(9, s.end_time)
        .bind(10, session_kind_text(s.kind))
        .bind(11, s.total)
        .bind(12, s.inner_tens)
        .bind(13, s.shots_counted)
        .bind(14, s.mean_radius);
    if (!upsert.step()) throw HistoryError("history database: the session was not written");
    const std::int64_t id = upsert.integer(0);
    // The id is read first, since the reset gives up the current row. It also ends the statement,
    // so it is not still pending at the commit.
    upsert.reset();

    // Clearing first matters when a session is rewritten with fewer shots: 60 stored and 58 given
    // would otherwise leave two old ones. For a new session it deletes nothing.
    SqliteStatement clear = db_->prepare("DELETE FROM shot WHERE session_id = ?1");
    clear.bind(1, id).run();
    SqliteStatement insert = db_->prepare(
        "INSERT INTO shot (session_id, seq, number, kind, x, y, score, inner_ten, string, time, "
        "raw1, raw2, raw3, raw4, temperature, uncertainty_xx, uncertainty_yy, uncertainty_xy) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
        "?18)");
    for (const HistoryShot& shot : s.shots) {
        // Parameters 11 to 14 and 16 to 18 are left out here and bound below only when the shot
        // has raw values or an uncertainty.
        insert.bind(1, id)
            .bind(2, shot.seq)
            .bind(3, shot.number)
            .bind(4, shot.kind)
            .bind(5, shot.x)
            .bind(6, shot.y)
            .bind(7, shot.score)
            .bind(8, shot.inner_ten)
            .bind(9, shot.string)
            .bind(10, shot.time)
            .bind(15, shot.temperature);
        if (shot.raw) {
            for (int i = 0; i < 4; ++i) insert.bind(11 + i, (*shot.raw)[i]);
        }
        if (shot.uncertainty) {
            for (int i = 0; i < 3; ++i) insert.bind(16 + i, (*shot.uncertainty)[i]);
        }
        insert.run();  // unbound parameters are NULL; run() clears the bindings again
    }
    transaction.commit();
    return id;
}

std::vector<HistorySession> HistoryDatabase::sessions(const HistoryFilter& filter) {
    // "start_time IS NULL" is 0 for a known time and 1 for an unknown one, so undated sessions
    // come last; SQLite would otherwise sort NULL first. The id settles equal times.
    SqliteStatement query = db_->prepare(std::string("SELECT ") + kSessionColumns +
                                         " FROM session" + filter_clause(filter, "session") +
                                         " ORDER BY start_time IS NULL, start_time, id");
    bind_filter(query, filter);
    std::vector<HistorySession> out;
    while (query.step()) out.push_back(read_session(query));
    return out;
}

std::optional<HistorySession> HistoryDatabase::session(std::int64_t id) {
    SqliteStatement query =
        db_->prepare(std::string("SELECT ") + kSessionColumns + " FROM session WHERE id = ?1");
    query.bind(1, id);
    if (!query.step()) return std::nullopt;
    HistorySession s = read_session(query);
    s.shots = shots(id);
    return s;
}

std::vector<HistoryShot> HistoryDatabase::shots(std::int64_t session_id) {
    SqliteStatement query = db_->prepare(std::string("SELECT ") + kShotColumns +
                                         " FROM shot WHERE session_id = ?1 ORDER BY seq");
    query.bind(1, session_id);
    std::vector<HistoryShot> out;
    while (query.step()) out.push_back(read_shot(query, 0));
    return out;
}

std::vector<std::pair<std::int64_t, HistoryShot>> HistoryDatabase::all_shots(
    const HistoryFilter& filter) {
    std::string columns;
    // Puts "shot." before each name, as session also has a kind column and the bare name would be
    // ambiguous in the join: "seq, number" becomes "shot.seq, shot.number". After the last name
    // find returns npos, substr takes the remainder and rest becomes empty, which ends the loop.
    for (std::string_view rest = kShotColumns; !rest.empty();) {
        const std::size_t comma = rest.find(", ");
        columns += (columns.empty() ? "shot." : ", shot.") + std::string(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
    }
    // The session id takes column 0, so read_shot starts at 1. Sessions come in the same order as
    // from sessions(), each with its shots by seq.
    SqliteStatement query = db_->prepare(
        "SELECT shot.session_id, " + columns + " FROM shot JOIN session ON session.id = " +
        "shot.session_id" + filter_clause(filter, "session") +
        " ORDER BY session.start_time IS NULL, session.start_time, session.id, shot.seq");
    bind_filter(query, filter);
    std::vector<std::pair<std::int64_t, HistoryShot>> out;
    while (query.step()) out.emplace_back(query.integer(0), read_shot(query, 1));
    return out;
}

std::vector<std::string> HistoryDatabase::shooters() {
    SqliteStatement query = db_->prepare("SELECT DISTINCT shooter FROM session ORDER BY shooter");
    std::vector<std::string> out;
    while (query.step()) out.push_back(query.text(0));
    return out;
}

int HistoryDatabase::schema_version() {
    return db_->user_version();
}

}  // namespace halvik

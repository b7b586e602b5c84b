#pragma once
// The history file's schema and its migrations, run when the file is opened.

namespace halvik {

class SqliteConnection;

// Brings the file to the current schema version in one transaction; a new file gets the whole
// schema. Throws HistoryError, also for a file of a newer version than this station knows.
void migrate_history(SqliteConnection& db);

}  // namespace halvik

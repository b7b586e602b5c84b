#pragma once
// The results in a PostgreSQL database, for a range with several officer seats or a federation
// collecting many ranges: the same tables as the SQLite file, the schema's version in a table
// of its own, migrated step by step when the store connects, every value a bound parameter.

#include <string>

#include "range_control/result_store.h"
#include "range_control/sqlite_store.h"  // StoreError

struct pg_conn;

namespace halvik::range {

class PostgresStore : public ResultStore {
  public:
    // The schema version this build writes; the same as the SQLite file's.
    static constexpr int kSchemaVersion = SqliteStore::kSchemaVersion;
    // Connects with a libpq connection URI ("postgresql://user@host/db") and migrates.
    explicit PostgresStore(const std::string& uri);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    int schema_version();

    long long open_event(const std::string& name) override;
    std::vector<EventName> events() override;
    void save_start_list(long long event_id, const StartList& list) override;
    StartList start_list(long long event_id) override;
    long long add_match(long long event_id, const StartEntry& entry,
                        const std::string& at) override;
    std::vector<MatchRecord> matches(long long event_id) override;
    bool add_shot(const StoredShot& shot) override;
    std::vector<StoredShot> shots(long long match_id) override;
    void add_sighter(long long match_id, int number, const std::string& score_text, double x,
                     double y, const std::string& at) override;
    int sighters(long long match_id) override;
    void add_note(long long match_id, int lane, const std::string& text,
                  const std::string& at) override;
    std::vector<std::string> notes(long long match_id) override;
    void add_difference(const ShotDifference& difference) override;
    std::vector<ShotDifference> differences(long long match_id) override;

  private:
    void migrate();
    pg_conn* db_ = nullptr;
};

// True for the URIs that name a PostgreSQL database ("postgresql://…", "postgres://…").
bool is_postgres_uri(const std::string& text);

}  // namespace halvik::range

#pragma once
// The results in one SQLite file: write-ahead log, the schema's version in the file (the
// `user_version`), migrated step by step when the store opens, every value a bound parameter.

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "range_control/result_store.h"

namespace halvik {
class SqliteConnection;
}

namespace halvik::range {

class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SqliteStore : public ResultStore {
  public:
    // The schema version this build writes.
    static constexpr int kSchemaVersion = 1;
    // Opens or creates the file (":memory:" for a database in memory) and migrates it.
    explicit SqliteStore(const std::filesystem::path& file);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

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
    std::unique_ptr<SqliteConnection> db_;
};

}  // namespace halvik::range

#pragma once
// The results store as the engine sees it, telling the live feed of every match and shot the
// moment it is stored. Everything else passes through unchanged; the web side reads through
// it and never writes.

#include <map>
#include <string>
#include <vector>

#include "range_control/result_store.h"
#include "range_web/live_feed.h"

namespace halvik::range::web {

class PublishingStore : public ResultStore {
  public:
    PublishingStore(ResultStore& store, LiveFeed& feed) : store_(store), feed_(feed) {}

    long long open_event(const std::string& name) override;
    std::vector<EventName> events() override { return store_.events(); }
    void save_start_list(long long event_id, const StartList& list) override;
    StartList start_list(long long event_id) override { return store_.start_list(event_id); }
    long long add_match(long long event_id, const StartEntry& entry,
                        const std::string& at) override;
    std::vector<MatchRecord> matches(long long event_id) override {
        return store_.matches(event_id);
    }
    bool add_shot(const StoredShot& shot) override;
    std::vector<StoredShot> shots(long long match_id) override { return store_.shots(match_id); }
    void add_sighter(long long match_id, int number, const std::string& score_text, double x,
                     double y, const std::string& at) override {
        store_.add_sighter(match_id, number, score_text, x, y, at);
    }
    int sighters(long long match_id) override { return store_.sighters(match_id); }
    void add_note(long long match_id, int lane, const std::string& text,
                  const std::string& at) override {
        store_.add_note(match_id, lane, text, at);
    }
    std::vector<std::string> notes(long long match_id) override { return store_.notes(match_id); }
    void add_difference(const ShotDifference& difference) override {
        store_.add_difference(difference);
    }
    std::vector<ShotDifference> differences(long long match_id) override {
        return store_.differences(match_id);
    }

  private:
    ResultStore& store_;
    LiveFeed& feed_;
    std::vector<long long> opened_;             // the events opened while the program runs
    std::map<long long, MatchRecord> matches_;  // match id -> its event and lane
};

}  // namespace halvik::range::web

// The feed's memory of recent events: what a browser that comes back is given.

#include <gtest/gtest.h>

#include "range_web/live_feed.h"

namespace halvik::range::web {
namespace {

std::vector<long long> ids(const std::vector<FeedEvent>& events) {
    std::vector<long long> out;
    for (const auto& e : events) out.push_back(e.id);
    return out;
}

// With room for three events, five publishes leave ids 3, 4 and 5. since(2) can still be answered
// in full, as the next id, 3, is kept; since(1) would have to skip 2, so it gives no list at all.
// The caller must tell that apart from an empty list, which means the reader is up to date.
TEST(LiveFeed, GivesWhatCameAfterTheLastSeenIdOrNothingWhenItIsNoLongerKept) {
    LiveFeed feed(3);
    ASSERT_TRUE(feed.since(0));
    EXPECT_TRUE(feed.since(0)->empty()) << "nothing yet: nothing missed";
    std::vector<long long> told;
    feed.on_publish([&](const FeedEvent& e) { told.push_back(e.id); });
    for (int i = 0; i < 5; ++i) feed.publish("shot", "{}");
    EXPECT_EQ(told, (std::vector<long long>{1, 2, 3, 4, 5}));
    EXPECT_EQ(feed.last_id(), 5);
    EXPECT_EQ(ids(*feed.since(2)), (std::vector<long long>{3, 4, 5}));
    EXPECT_EQ(ids(*feed.since(4)), (std::vector<long long>{5}));
    // 5 is the newest id, so a list comes back with nothing in it.
    EXPECT_TRUE(feed.since(5)->empty());
    EXPECT_FALSE(feed.since(1)) << "event 2 is no longer kept";
    EXPECT_FALSE(feed.since(9)) << "an id from before a restart";
    EXPECT_FALSE(feed.since(-1));
}

TEST(LiveFeed, StreamTextIsOneEventWithItsId) {
    EXPECT_EQ(stream_text(FeedEvent{7, "shot", R"({"lane":3})"}),
              "id: 7\nevent: shot\ndata: {\"lane\":3}\n\n");
}

}  // namespace
}  // namespace halvik::range::web

/*
 * Numbers events, keeps the newest up to a limit, passes each to a listener and hands a returning
 * reader those it missed.
 */
#include "range_web/live_feed.h"

namespace halvik::range::web {

QByteArray stream_text(const FeedEvent& event) {
    // The data is compact JSON: it never holds a line break that would end the event early.
    return "id: " + QByteArray::number(event.id) +
           "\nevent: " + QByteArray::fromStdString(event.type) + "\ndata: " + event.data + "\n\n";
}

long long LiveFeed::publish(const std::string& type, const QByteArray& data) {
    events_.push_back(FeedEvent{next_id_++, type, data});
    if (events_.size() > kept_) events_.pop_front();
    if (listener_) listener_(events_.back());
    return events_.back().id;
}

std::optional<std::vector<FeedEvent>> LiveFeed::since(long long last_seen) const {
    if (last_seen > last_id() || last_seen < 0) return std::nullopt;
    if (last_seen == last_id()) return std::vector<FeedEvent>{};
    // No value means the missed events are no longer all kept, as with 3 last seen and 5 the
    // oldest; an empty vector means nothing was missed.
    if (events_.empty() || events_.front().id > last_seen + 1) return std::nullopt;
    // Ids rise by one, so their distance is the index: with 5 to 9 kept and 6 last seen, the copy
    // starts at index 2, event 7.
    const auto first =
        events_.begin() + static_cast<std::ptrdiff_t>(last_seen + 1 - events_.front().id);
    return std::vector<FeedEvent>(first, events_.end());
}

}  // namespace halvik::range::web

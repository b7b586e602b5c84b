#pragma once
// What the browsers are told as it happens: every result stored becomes an event with the next
// id. The latest events are kept, so a browser that comes back with the id it saw last is
// given what it missed; one that was away longer than what is kept is told to read everything
// again.

#include <QByteArray>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvik::range::web {

struct FeedEvent {
    long long id = 0;
    std::string type;  // "shot", "match"
    QByteArray data;   // JSON
};

// An event as the event stream writes it.
QByteArray stream_text(const FeedEvent& event);

class LiveFeed {
  public:
    explicit LiveFeed(std::size_t kept = 20000) : kept_(kept) {}

    long long publish(const std::string& type, const QByteArray& data);
    long long last_id() const { return next_id_ - 1; }
    // The events after last_seen, or nothing when some of them are no longer kept (or the
    // id was never given out, as after a restart).
    std::optional<std::vector<FeedEvent>> since(long long last_seen) const;
    // Called with every event published.
    void on_publish(std::function<void(const FeedEvent&)> listener) {
        listener_ = std::move(listener);
    }

  private:
    std::size_t kept_;
    long long next_id_ = 1;
    std::deque<FeedEvent> events_;
    std::function<void(const FeedEvent&)> listener_;
};

}  // namespace halvik::range::web

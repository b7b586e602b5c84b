/*
 * Orders and bounds the messages under one mutex and one condition variable. A connection goes
 * through reserve, push, pop and release, and its place counts against the capacity until release,
 * not just until pop. Closing is final: reserve and pop then give up at once and push drops its
 * message.
 */
#include "range_link/received_messages.h"

#include <chrono>

namespace halvik {

bool ReceivedMessages::reserve(double timeout_s) {
    std::unique_lock lock(mutex_);
    const bool free = changed_.wait_for(lock, std::chrono::duration<double>(timeout_s),
                                        [this] { return closed_ || in_hand_ < capacity_; });
    if (!free || closed_) {
        return false;
    }
    ++in_hand_;
    return true;
}

void ReceivedMessages::release() {
    {
        std::lock_guard lock(mutex_);
        --in_hand_;
    }
    // Waiters for a place and waiters for a message share this condition variable, so waking just
    // one could wake the wrong kind.
    changed_.notify_all();
}

void ReceivedMessages::push(ReceivedMessage message) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        messages_.push_back(std::move(message));
    }
    changed_.notify_all();
}

std::optional<ReceivedMessage> ReceivedMessages::pop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return closed_ || !messages_.empty(); });
    if (closed_) {
        return std::nullopt;
    }
    ReceivedMessage message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

void ReceivedMessages::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        messages_.clear();
    }
    changed_.notify_all();
}

}  // namespace halvik

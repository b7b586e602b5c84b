#pragma once
// Between the command listener's connection readers and the one thread that carries messages
// out: the messages read completely, in the order they completed, and the count of connections
// in hand (being read, or read and not yet carried out), which is bounded.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace halvik {

struct ReceivedMessage {
    std::string peer;  // dotted IPv4
    std::string text;
};

class ReceivedMessages {
  public:
    explicit ReceivedMessages(int capacity) : capacity_(capacity) {}

    // Takes a place for one more connection; false when none came free within timeout_s or the
    // queue is closed.
    bool reserve(double timeout_s);
    // Gives a place back: the connection ended without a message, or its message was carried
    // out.
    void release();
    // A complete message; its place stays taken until it has been carried out.
    void push(ReceivedMessage message);
    // The oldest complete message; waits for one, and gives none once the queue is closed.
    std::optional<ReceivedMessage> pop();
    // Wakes every waiter; messages not yet taken are dropped.
    void close();

  private:
    const int capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<ReceivedMessage> messages_;
    int in_hand_ = 0;
    bool closed_ = false;
};

}  // namespace halvik

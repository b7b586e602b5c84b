#pragma once
// Counts a scope while it runs: how deep a procedure has re-entered itself, or how many pieces
// of work are under way that must not be cut short.

namespace halvik {

class ScopedCount {
  public:
    explicit ScopedCount(int& count) : count_(count) { ++count_; }
    ~ScopedCount() { --count_; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

  private:
    int& count_;
};

}  // namespace halvik

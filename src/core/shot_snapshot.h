#pragma once
// The session's match shots as the all-shots reply reads them from the listener thread: one
// copy taken at one moment, so scores and positions always belong together.

#include <array>
#include <mutex>
#include <optional>
#include <vector>

namespace halvik {

struct ShotSnapshotEntry {
    double score = 0;                               // the face's decimal score; 0.0 for a miss
    std::optional<std::array<double, 2>> position;  // mm; none for a miss
    bool operator==(const ShotSnapshotEntry&) const = default;
};

struct ShotSnapshot {
    std::vector<ShotSnapshotEntry> shots;  // firing order, oldest first
};

// The session implements this: it copies its lists under the mutex that guards their writes.
class ShotSnapshotSource {
  public:
    virtual ~ShotSnapshotSource() = default;
    virtual ShotSnapshot shot_snapshot() const = 0;
};

// Which session the listener reads. The user-interface thread sets the source when a shooting
// window opens and clears it before the session goes away; clearing waits for a snapshot in
// progress, so the listener never reads a destroyed session.
class ShotSnapshotProvider {
  public:
    void set_source(const ShotSnapshotSource* source) {
        std::lock_guard lock(mutex_);
        source_ = source;
    }
    // Clears the source only while it is this one: a window that opened meanwhile keeps its own.
    void clear_source(const ShotSnapshotSource* source) {
        std::lock_guard lock(mutex_);
        if (source_ == source) source_ = nullptr;
    }
    // No session open: no shots.
    ShotSnapshot snapshot() const {
        std::lock_guard lock(mutex_);
        return source_ != nullptr ? source_->shot_snapshot() : ShotSnapshot{};
    }

  private:
    mutable std::mutex mutex_;
    const ShotSnapshotSource* source_ = nullptr;
};

}  // namespace halvik

/*
 * Remembers which kinds of write failure were already told, so that repeats stay silent until a
 * new session.
 */
#include "core/write_failures.h"

#include "core/console.h"

namespace halvik {

void WriteFailures::set_show(Show show) {
    const std::lock_guard lock(mutex_);
    show_ = std::move(show);
}

bool WriteFailures::report(WriteKind kind, const std::string& text) {
    Show show;
    {
        const std::lock_guard lock(mutex_);
        if (!told_.insert(kind).second) return false;
        // Copied under the lock but called after its release, so the callback may call back in
        // without deadlock.
        show = show_;
    }
    console::line(text);
    if (show) show(text);
    return true;
}

void WriteFailures::new_session() {
    const std::lock_guard lock(mutex_);
    told_.clear();
}

}  // namespace halvik

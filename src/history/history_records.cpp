/*
 * Converts session kinds to and from text, the reverse by comparing with session_kind_text, so
 * each spelling stands in one place.
 */
#include "history/history_records.h"

namespace halvik {

std::string_view session_kind_text(SessionKind kind) {
    switch (kind) {
        case SessionKind::practice:
            return "practice";
        case SessionKind::standalone_match:
            return "standalone match";
        case SessionKind::remote_match:
            return "remote match";
    }
    return "practice";
}

std::optional<SessionKind> session_kind_from_text(std::string_view text) {
    // A new kind must join this list, or its stored text is not recognised.
    for (SessionKind kind :
         {SessionKind::practice, SessionKind::standalone_match, SessionKind::remote_match}) {
        if (session_kind_text(kind) == text) return kind;
    }
    return std::nullopt;
}

}  // namespace halvik

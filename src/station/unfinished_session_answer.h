#pragma once
// How the start-up answers the question about an unfinished session in the journal: asked of
// the shooter (an attended station), or answered beforehand on the command line (a range lane
// that runs unattended, where a question would wait for ever).

#include <optional>
#include <string_view>

namespace halvik {

enum class UnfinishedSessionAnswer { ask, resume, archive, discard };

// "ask", "resume", "archive" or "discard"; nothing for any other text.
std::optional<UnfinishedSessionAnswer> parse_unfinished_session_answer(std::string_view text);
const char* unfinished_session_answer_name(UnfinishedSessionAnswer answer);

}  // namespace halvik

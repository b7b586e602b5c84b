/*
 * Translates between the answers and their command-line words through one table, so both
 * directions share the spelling.
 */
#include "station/unfinished_session_answer.h"

#include <array>
#include <utility>

namespace halvik {
namespace {

constexpr std::array<std::pair<UnfinishedSessionAnswer, const char*>, 4> kNames{{
    {UnfinishedSessionAnswer::ask, "ask"},
    {UnfinishedSessionAnswer::resume, "resume"},
    {UnfinishedSessionAnswer::archive, "archive"},
    {UnfinishedSessionAnswer::discard, "discard"},
}};

}  // namespace

// The match is exact and case-sensitive: "resume" is found, "Resume" is not.
std::optional<UnfinishedSessionAnswer> parse_unfinished_session_answer(std::string_view text) {
    for (const auto& [answer, name] : kNames) {
        if (text == name) return answer;
    }
    return std::nullopt;
}

const char* unfinished_session_answer_name(UnfinishedSessionAnswer answer) {
    for (const auto& [known, name] : kNames) {
        if (known == answer) return name;
    }
    // Reached only by a value that has no row in kNames.
    return "ask";
}

}  // namespace halvik

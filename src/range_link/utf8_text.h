#pragma once
// Text from the network is UTF-8 only by agreement: a peer may send anything.

#include <string>
#include <string_view>

namespace halvik {

// The bytes unchanged when they are valid UTF-8; otherwise every invalid sequence becomes
// U+FFFD, so the text can be parsed and printed safely.
std::string utf8_or_replacement(std::string_view bytes);

// Every control character (below U+0020, and U+007F) of a field taken from a message becomes
// U+FFFD, so that a carriage return cannot split a line of the settings file and an escape
// sequence cannot reach the console; the visible text stays as it was.
std::string without_control_characters(std::string_view text);

}  // namespace halvik

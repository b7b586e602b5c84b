#pragma once
// Text from the network is UTF-8 only by agreement: a peer may send anything.

#include <string>
#include <string_view>

namespace halvik {

// The bytes unchanged when they are valid UTF-8; otherwise every invalid sequence becomes
// U+FFFD, so the text can be parsed and printed safely.
std::string utf8_or_replacement(std::string_view bytes);

}  // namespace halvik

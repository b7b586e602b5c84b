#pragma once
// A name proposed for a file that a save dialog offers inside the folder it opens in. Parts of
// such a name come from outside (the shooter name of the range master's "init" message, the
// discipline), so they may hold "/" or ".." and must never lead the file elsewhere.

#include <string>
#include <string_view>

namespace halvik {

// The text as one file name inside the chosen folder: every path separator ("/" and "\"),
// control character (C0, DEL and C1), byte that is not UTF-8 and character that Windows forbids
// in names (: * ? " < > |) becomes "_", and so does every dot at the start, so that the name is
// never "." or ".." nor hidden. Other letters, UTF-8 ones included, are kept. An empty text
// becomes "_".
std::string safe_file_name(std::string_view text);

}  // namespace halvik

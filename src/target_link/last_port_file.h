#pragma once
// "lastport.txt" in the data directory: the name of the last port that answered the probe, as
// plain text without a line end.

#include <filesystem>
#include <optional>
#include <string>

namespace halvik {

inline constexpr const char* kLastPortFile = "lastport.txt";

std::optional<std::string> read_last_port(const std::filesystem::path& data_dir);
void write_last_port(const std::filesystem::path& data_dir, const std::string& port_name);

}  // namespace halvik

/*
 * Remembers one port name between runs in a small text file. A missing, unreadable or empty file
 * reads as no name, while a failed write throws.
 */
#include "target_link/last_port_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace halvik {

std::optional<std::string> read_last_port(const std::filesystem::path& data_dir) {
    std::ifstream in(data_dir / kLastPortFile, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string name((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A hand-edited file often ends with a line feed; no device name does.
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
        name.pop_back();
    }
    if (name.empty()) {
        return std::nullopt;
    }
    return name;
}

void write_last_port(const std::filesystem::path& data_dir, const std::string& port_name) {
    const auto file = data_dir / kLastPortFile;
    auto temporary = file;
    temporary += ".new";
    {
        // This scope closes the stream before the rename, since Windows may refuse to move an open
        // file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << port_name;
        // A failed open is caught here too, because the stream is then already in a failed state.
        if (!out.flush()) {
            throw std::filesystem::filesystem_error("cannot write the last-port file", temporary,
                                                    std::make_error_code(std::errc::io_error));
        }
    }
    // The old file stays whole until the complete new one takes its place.
    std::filesystem::rename(temporary, file);
}

}  // namespace halvik

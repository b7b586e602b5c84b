/*
 * Decodes the version and diagnostic replies. A version of the wrong size gives 0, while a
 * diagnostic record of the wrong size throws.
 */
#include "protocol/replies.h"

#include <stdexcept>
#include <string>

#include "protocol/wire_numbers.h"

namespace halvik {

bool is_version_reply(std::size_t bytes_waiting) {
    return bytes_waiting == kVersionReplySize;
}

std::uint16_t decode_version_reply(std::span<const std::uint8_t> bytes) {
    // The bytes 0x2A, 0x04 give 0x042A = 1066. A target that really sends 0 looks the same as one
    // without a reply.
    return is_version_reply(bytes.size()) ? read_u16_le(bytes, 0) : 0;
}

DiagnosticRecord decode_diagnostic_record(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kDiagnosticRecordSize) {
        throw std::invalid_argument("a diagnostic record has 6 bytes, got " +
                                    std::to_string(bytes.size()));
    }
    return {{bytes[0], bytes[1], bytes[2], bytes[3]}, read_u16_le(bytes, 4)};
}

}  // namespace halvik

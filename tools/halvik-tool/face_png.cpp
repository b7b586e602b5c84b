/*
 * Encodes a raster as a PNG held entirely in memory. The pixel rows are laid out in one buffer and
 * compressed, then the signature and three chunks are appended in the order PNG demands: IHDR,
 * IDAT, IEND. Every chunk goes through the same helper, which adds its length and checksum.
 */
#include "face_png.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace halvik::tool {
namespace {

constexpr int kDeflateLevel = 3;

// Reflected CRC-32, lowest bit first. For n = 128 seven shifts leave 1 and the eighth step gives
// 0xedb88320, which is table[128].
std::array<std::uint32_t, 256> crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// The CRC-32 every chunk ends with, over its type and data.
std::uint32_t crc32(const char* data, qsizetype size) {
    static const auto table = crc_table();
    std::uint32_t c = 0xffffffffu;
    for (qsizetype i = 0; i < size; ++i) {
        c = table[(c ^ static_cast<std::uint8_t>(data[i])) & 0xff] ^ (c >> 8);
    }
    return c ^ 0xffffffffu;
}

// Big-endian, as PNG stores its integers: 640 becomes 00 00 02 80.
void append_u32(QByteArray& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 4);
}

void append_chunk(QByteArray& out, const char type[4], const char* data, qsizetype size) {
    append_u32(out, static_cast<std::uint32_t>(size));
    // The checksum starts here, after the length field. The pointer is taken only after both
    // appends, since they may reallocate the buffer.
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data, size);
    append_u32(out, crc32(out.constData() + start, size + 4));
}

}  // namespace

QByteArray encode_rgb_png(const cv::Mat& raster) {
    if (raster.type() != CV_8UC3 || raster.empty()) {
        throw std::invalid_argument("a PNG is written from an 8-bit RGB raster");
    }
    const auto row_bytes = static_cast<qsizetype>(raster.cols) * 3;
    // Each row: filter type 0 (none), then its pixels.
    QByteArray rows(static_cast<qsizetype>(raster.rows) * (row_bytes + 1), Qt::Uninitialized);
    char* out = rows.data();
    for (int y = 0; y < raster.rows; ++y) {
        *out++ = 0;
        // Copied row by row because a cv::Mat may have padding between its rows.
        std::memcpy(out, raster.ptr(y), static_cast<std::size_t>(row_bytes));
        out += row_bytes;
    }
    // A zlib stream after four bytes of length, which PNG does not want.
    const QByteArray compressed = qCompress(rows, kDeflateLevel);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // IHDR is 13 bytes: width, height and five single-byte fields.
    QByteArray header;
    append_u32(header, static_cast<std::uint32_t>(raster.cols));
    append_u32(header, static_cast<std::uint32_t>(raster.rows));
    // 8 bits a sample, colour type 2 (RGB), deflate, adaptive filter method, no interlace.
    header.append("\x08\x02\x00\x00\x00", 5);
    append_chunk(png, "IHDR", header.constData(), header.size());
    append_chunk(png, "IDAT", compressed.constData() + 4, compressed.size() - 4);
    append_chunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace halvik::tool

/*
 * Loads a NumPy .npz archive, which is a zip of .npy arrays, and turns its arrays into doubles.
 * read_npz reads each .npy member whole and hands the bytes to parse_npy, which checks the header
 * against the data and keeps the type code, shape and raw bytes. Conversion waits until
 * npy_numbers is called, and npy_rows builds on that to cut the values into rows. Input that does
 * not fit is reported as ArchiveReadError at whichever stage notices it.
 */
#include "calibration/npz_reader.h"

#include <zip.h>

#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>

namespace halvik {
namespace {

static_assert(std::endian::native == std::endian::little,
              "archive elements are read in the machine's byte order, which must be little-endian");

// Discarding closes the archive without writing anything back, which suits one opened read-only.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The text of `key` in the header dictionary up to its value, or npos.
std::size_t value_start(const std::string& header, const std::string& key) {
    // The quotes are part of the search, so the key matches only as a whole word. In {'descr':
    // '<f8'} the key is found at 1 and its colon at 8, and the result is 10, the opening quote of
    // the value.
    const std::size_t at = header.find("'" + key + "'");
    if (at == std::string::npos) return std::string::npos;
    const std::size_t colon = header.find(':', at);
    if (colon == std::string::npos) return std::string::npos;
    return header.find_first_not_of(' ', colon + 1);
}

std::string quoted_value(const std::string& header, const std::string& key) {
    const std::size_t start = value_start(header, key);
    // A value that is not a quoted string, such as the list that describes a structured type, is
    // refused here.
    if (start == std::string::npos || header[start] != '\'') {
        throw ArchiveReadError("array header without " + key);
    }
    const std::size_t end = header.find('\'', start + 1);
    if (end == std::string::npos) throw ArchiveReadError("array header without " + key);
    return header.substr(start + 1, end - start - 1);
}

// Reads the tuple digit by digit: (3, 4) gives 3 and 4, (5,) gives just 5 because nothing stands
// between the comma and the bracket, and () gives an empty shape, which parse_npy counts as one
// element.
std::vector<std::size_t> shape_value(const std::string& header) {
    const std::size_t start = value_start(header, "shape");
    if (start == std::string::npos || header[start] != '(') {
        throw ArchiveReadError("array header without shape");
    }
    const std::size_t end = header.find(')', start);
    if (end == std::string::npos) throw ArchiveReadError("array header without shape");
    std::vector<std::size_t> shape;
    std::string number;
    // The loop includes the closing bracket, since that is what ends the last number.
    for (std::size_t i = start + 1; i <= end; ++i) {
        const char c = header[i];
        if (c >= '0' && c <= '9') {
            number += c;
        } else if (c == ',' || c == ')') {
            if (!number.empty()) {
                std::size_t extent = 0;
                const auto parsed =
                    std::from_chars(number.data(), number.data() + number.size(), extent);
                // The text holds digits only, so the one possible error is a number too big for
                // size_t.
                if (parsed.ec != std::errc()) throw ArchiveReadError("array shape too large");
                shape.push_back(extent);
            }
            // An L is let through because Python 2 could write a size as 3L.
            number.clear();
        } else if (c != ' ' && c != 'L') {
            throw ArchiveReadError("array shape is not a list of sizes");
        }
    }
    return shape;
}

// Bytes per element of a type code such as "<f8", "|u1", "<U12".
std::optional<std::size_t> item_size(const std::string& descr) {
    if (descr.size() < 3) return std::nullopt;
    // Big-endian codes, which start with >, are refused because the elements are later copied
    // without swapping bytes.
    if (descr[0] != '<' && descr[0] != '|' && descr[0] != '=') return std::nullopt;
    std::size_t count = 0;
    for (std::size_t i = 2; i < descr.size(); ++i) {
        if (descr[i] < '0' || descr[i] > '9') return std::nullopt;
        count = count * 10 + static_cast<std::size_t>(descr[i] - '0');
    }
    switch (descr[1]) {
        case 'f':
        case 'i':
        case 'u':
            return count;
        case 'U':
            return count * 4;  // UTF-32 code points
        default:
            return std::nullopt;
    }
}

template <typename T>
void append_elements(const std::vector<std::uint8_t>& data, std::vector<double>& out) {
    // Elements are copied out with memcpy because the byte buffer promises no alignment for T.
    // 64-bit integers beyond 2^53 may lose their last digits when they become doubles.
    for (std::size_t at = 0; at + sizeof(T) <= data.size(); at += sizeof(T)) {
        T value;
        std::memcpy(&value, data.data() + at, sizeof(T));
        out.push_back(static_cast<double>(value));
    }
}

}  // namespace

NpyArray parse_npy(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kMagic[] = {0x93, 'N', 'U', 'M', 'P', 'Y'};
    // Ten bytes cover the magic, the two version bytes and the two-byte header length of version
    // 1, so the reads below stay in bounds.
    if (bytes.size() < 10 || !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
        throw ArchiveReadError("not an array (no NPY magic)");
    }
    const std::uint8_t major = bytes[6];
    std::size_t header_length = 0;
    std::size_t header_start = 0;
    if (major == 1) {
        // Little-endian length: bytes 0x76 0x00 mean 118, so the data would start at 10 + 118 =
        // 128. Version 2 widens the length to four bytes, which moves the header start to 12.
        header_length = bytes[8] | (std::size_t{bytes[9]} << 8);
        header_start = 10;
    } else if (major == 2 && bytes.size() >= 12) {
        header_length = bytes[8] | (std::size_t{bytes[9]} << 8) | (std::size_t{bytes[10]} << 16) |
                        (std::size_t{bytes[11]} << 24);
        header_start = 12;
    } else {
        throw ArchiveReadError("unsupported array format version " + std::to_string(major));
    }
    // Must come before the header is copied, or a false length would read past the end of the
    // buffer.
    if (header_start + header_length > bytes.size()) {
        throw ArchiveReadError("array header is cut short");
    }
    const std::string header(
        bytes.begin() + static_cast<std::ptrdiff_t>(header_start),
        bytes.begin() + static_cast<std::ptrdiff_t>(header_start + header_length));
    NpyArray array;
    array.descr = quoted_value(header, "descr");
    const std::size_t order = value_start(header, "fortran_order");
    // Row-major order is required because npy_rows takes consecutive values as one row.
    if (order == std::string::npos || header.compare(order, 5, "False") != 0) {
        throw ArchiveReadError("array not stored in C order");
    }
    array.shape = shape_value(header);
    const auto size = item_size(array.descr);
    if (!size) {
        throw ArchiveReadError("unsupported element type " + array.descr);
    }
    std::size_t count = 1;
    const std::size_t data_start = header_start + header_length;
    const std::size_t available = bytes.size() - data_start;
    for (std::size_t extent : array.shape) {
        // Dividing instead of multiplying keeps a huge shape from overflowing the count. With 64
        // bytes and shape (2, 4), 1 is checked against 32 and 2 against 16, leaving a count of 8.
        // A zero extent skips the division.
        if (extent != 0 && count > available / extent) {
            throw ArchiveReadError("array data do not match its shape");
        }
        count *= extent;
    }
    // The match is exact, so surplus bytes are refused as well as missing ones: 8 elements of <f8
    // need 64 bytes.
    if (available != count * *size) {
        throw ArchiveReadError("array data do not match its shape");
    }
    array.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(data_start), bytes.end());
    return array;
}

std::map<std::string, NpyArray> read_npz(const std::filesystem::path& path) {
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        // Copied into a string before zip_error_fini releases the error's own text.
        const std::string message = zip_error_strerror(&details);
        zip_error_fini(&details);
        throw ArchiveReadError("cannot open " + path.string() + ": " + message);
    }
    std::map<std::string, NpyArray> members;
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < entries; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const auto i = static_cast<zip_uint64_t>(index);
        // libzip flags which fields it filled in; the name and size are used below, so both must
        // be present.
        if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE)) {
            throw ArchiveReadError("unreadable member in " + path.string());
        }
        std::string name = stat.name;
        if (!name.ends_with(".npy")) continue;
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive.get(), i, 0));
        if (!file) {
            throw ArchiveReadError("cannot read " + name + " in " + path.string() + ": " +
                                   zip_strerror(archive.get()));
        }
        std::vector<std::uint8_t> bytes(stat.size);
        const zip_int64_t got = zip_fread(file.get(), bytes.data(), bytes.size());
        // The size is the uncompressed one, so a short read means the member is incomplete.
        if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) {
            throw ArchiveReadError("cannot read " + name + " in " + path.string());
        }
        // Drops the extension, so shots.npy is stored under the key shots.
        name.resize(name.size() - 4);
        try {
            members[name] = parse_npy(bytes);
        } catch (const ArchiveReadError& e) {
            // Rethrown with the member and the archive named, which parse_npy does not know.
            throw ArchiveReadError(name + " in " + path.string() + ": " + e.what());
        }
    }
    return members;
}

std::vector<double> npy_numbers(const NpyArray& array) {
    std::vector<double> out;
    const std::string& d = array.descr;
    // The byte-order mark is dropped, so <i8 and =i8 take the same branch. Text arrays pass
    // parse_npy but are refused here.
    const std::string type = d.size() >= 2 ? d.substr(1) : d;
    if (type == "f8") {
        append_elements<double>(array.data, out);
    } else if (type == "f4") {
        append_elements<float>(array.data, out);
    } else if (type == "i8") {
        append_elements<std::int64_t>(array.data, out);
    } else if (type == "i4") {
        append_elements<std::int32_t>(array.data, out);
    } else if (type == "i2") {
        append_elements<std::int16_t>(array.data, out);
    } else if (type == "i1") {
        append_elements<std::int8_t>(array.data, out);
    } else if (type == "u8") {
        append_elements<std::uint64_t>(array.data, out);
    } else if (type == "u4") {
        append_elements<std::uint32_t>(array.data, out);
    } else if (type == "u2") {
        append_elements<std::uint16_t>(array.data, out);
    } else if (type == "u1") {
        append_elements<std::uint8_t>(array.data, out);
    } else {
        throw ArchiveReadError("not a numeric array (" + d + ")");
    }
    return out;
}

std::vector<std::vector<double>> npy_rows(const NpyArray& array, std::size_t width) {
    const std::vector<double> values = npy_numbers(array);
    const auto& shape = array.shape;
    // NumPy gives an empty list the shape (0,) with no second dimension, so it is accepted for
    // whatever width is asked and yields no rows.
    const bool empty = shape.size() == 1 && shape[0] == 0;
    const bool one_row = shape.size() == 1 && shape[0] == width;
    const bool matrix = shape.size() == 2 && shape[1] == width;
    // For width 4, shape (4,) is one row and (3, 4) is three, but (8,) is refused although it
    // would divide evenly.
    if (!empty && !one_row && !matrix) {
        throw ArchiveReadError("array is not a list of rows of " + std::to_string(width));
    }
    std::vector<std::vector<double>> rows;
    for (std::size_t at = 0; at + width <= values.size(); at += width) {
        rows.emplace_back(values.begin() + static_cast<std::ptrdiff_t>(at),
                          values.begin() + static_cast<std::ptrdiff_t>(at + width));
    }
    return rows;
}

}  // namespace halvik

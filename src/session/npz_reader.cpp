/*
 * Reads a session archive, a zip file of NPY arrays, into a SessionArchiveData. read_npz walks the
 * zip entries, read_member unpacks the known ones within the size limits, and parse_npy turns
 * their bytes into arrays in C order, kept in a map by name. read_archive_members then takes the
 * arrays from that map, checks their shapes and converts them through npy_numbers and npy_utf8.
 * Each step reports bad input by throwing ArchiveError, which read_session_archive turns into a
 * NotASessionArchive that names the file.
 */
#include "session/npz_reader.h"

#include <zip.h>

#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace halvik {
namespace {

struct ZipClose {
    // Discarding closes the archive without writing anything back, which suits an archive that is
    // only read.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A session archive of many thousand shots is a few hundred kB; a member or an archive far
// beyond these limits is not one the station wrote, and is refused before anything is allocated.
constexpr std::uint64_t kMaxMemberBytes = std::uint64_t{16} << 20;
// Bounds the sum of the unpacked members: nine of them at 16 MiB each would come to 144 MiB, so
// the limit per member is not enough.
constexpr std::uint64_t kMaxArchiveBytes = std::uint64_t{64} << 20;
// Deflate cannot shrink data by more than about 1032 to 1.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// Also the size of a buffer on the stack in read_member, so raising it costs stack space.
constexpr std::size_t kReadChunk = 64 * 1024;
// Names are compared whole, and read_npz cuts the last four characters off to get the key, so
// every entry here must end in ".npy".
constexpr std::string_view kSessionMembers[] = {
    "shots.npy", "raw.npy",  "timestamps.npy", "discipline.npy", "scores.npy",
    "name.npy",  "temp.npy", "date.npy",       "covariance.npy"};  // optional, added later

// Copies the bytes because p may be unaligned for T, where reading through a cast pointer would be
// undefined. The bytes are taken in the machine's own order, and the caller makes sure that
// sizeof(T) of them are there.
template <typename T>
T load(const std::uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// a * b, or nothing when it passes the largest member.
std::optional<std::uint64_t> bounded_product(std::uint64_t a, std::uint64_t b) {
    // Dividing first means the product is never formed when it could overflow, and the test for
    // zero guards the division. With a = 8 the largest b is 2097152, which gives exactly 16 MiB.
    if (a != 0 && b > kMaxMemberBytes / a) return std::nullopt;
    return a * b;
}

// Strips spaces only, and the result still points into the caller's text.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// "3, 4" or "7," or "": the dimensions, each a plain decimal number.
std::vector<std::size_t> parse_shape(std::string_view text) {
    std::vector<std::size_t> shape;
    text = trimmed(text);
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        // Without a comma, find returns npos and substr takes all the rest, so the last dimension
        // needs no case of its own.
        const std::string_view item = trimmed(text.substr(0, comma));
        std::uint64_t value = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
        // The number must fill the whole item, so "3x", "-1" and the empty item in "3,,4" are
        // refused. On overflow from_chars still moves past all the digits, so a huge number is
        // reported as too large and not as malformed.
        const bool digits_only = !item.empty() && end == item.data() + item.size();
        if (digits_only && (ec == std::errc::result_out_of_range || value > kMaxMemberBytes)) {
            throw ArchiveError("NPY shape is too large");
        }
        if (!digits_only || ec != std::errc{}) {
            throw ArchiveError("NPY shape (" + std::string(text) + ") is not a shape");
        }
        shape.push_back(static_cast<std::size_t>(value));
        if (comma == std::string_view::npos) break;
        // After "7," nothing is left and the loop ends with one dimension. An empty text never
        // enters the loop and gives no dimensions, which is the shape of a scalar.
        text = trimmed(text.substr(comma + 1));
    }
    return shape;
}

// The text after "'key':" in the header dictionary, up to the end of its value: a quoted text
// without the quotes, a parenthesised tuple without the parentheses, or a bare word.
std::string header_value(const std::string& header, const std::string& key) {
    // The quotes are part of the search, so a key is not found inside a longer word.
    const std::size_t at = header.find("'" + key + "'");
    if (at == std::string::npos) throw ArchiveError("NPY header has no " + key);
    std::size_t p = header.find(':', at);
    if (p == std::string::npos) throw ArchiveError("NPY header has no " + key);
    p = header.find_first_not_of(' ', p + 1);
    if (p == std::string::npos) throw ArchiveError("NPY header has no " + key);
    const char open = header[p];
    // From "{'descr': '<f8', 'fortran_order': False, 'shape': (3, 2), }" this yields <f8, False
    // and "3, 2". A bare word ends at a comma, so one with no comma after it counts as malformed.
    const char close = open == '\'' ? '\'' : open == '(' ? ')' : ',';
    const std::size_t from = open == '\'' || open == '(' ? p + 1 : p;
    const std::size_t to = header.find(close, from);
    if (to == std::string::npos) throw ArchiveError("NPY header is malformed");
    return header.substr(from, to - from);
}

// Element size from the type text: "<f8" -> 8, "<U12" -> 48.
std::size_t element_size(const std::string& descr) {
    // The digits follow the byte order and the kind letter. The min keeps substr from throwing on
    // a text shorter than two characters, which the length test below then refuses.
    const std::string_view digits =
        std::string_view(descr).substr(std::min<std::size_t>(2, descr.size()));
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // A size of zero must not get through, as npy_numbers steps through the data by this size and
    // would never end. The limit divided by 4 keeps 4 * n within the largest member.
    if (descr.size() < 3 || ec != std::errc{} || end != digits.data() + digits.size() || n == 0 ||
        n > kMaxMemberBytes / 4) {
        throw ArchiveError("unsupported element type " + descr);
    }
    // NumPy stores each character of a U type as a four-byte code point.
    return static_cast<std::size_t>(descr[1] == 'U' ? 4 * n : n);
}

// Rows of a C-ordered copy of a two-dimensional Fortran-ordered array; data holds exactly
// rows * cols elements of size bytes.
std::vector<std::uint8_t> to_c_order(const std::vector<std::uint8_t>& data, std::size_t rows,
                                     std::size_t cols, std::size_t size) {
    std::vector<std::uint8_t> out(data.size());
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            // In an array of 2 rows and 3 columns, the element at row 1, column 0 is stored
            // second, at 0 * 2 + 1 = 1, and moves to 1 * 3 + 0 = 3.
            std::memcpy(&out[(r * cols + c) * size], &data[(c * rows + r) * size], size);
        }
    }
    return out;
}

// The reference points into the map, so it lasts only as long as the entry does.
NpyArray& member(std::map<std::string, NpyArray>& members, const std::string& key) {
    auto it = members.find(key);
    if (it == members.end()) throw ArchiveError("archive has no array " + key);
    return it->second;
}

// An NPY array is six magic bytes, two version bytes, the header length, the header text and then
// the data. The length takes two bytes in version 1 and four in versions 2 and 3, which moves the
// start of the header from 10 to 12. The first size test covers every fixed byte read for version
// 1.
NpyArray parse_npy(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 10 || bytes[0] != 0x93 || std::memcmp(&bytes[1], "NUMPY", 5) != 0) {
        throw ArchiveError("not an NPY array");
    }
    const int major = bytes[6];
    std::size_t header_length = 0;
    std::size_t offset = 0;
    if (major == 1) {
        header_length = bytes[8] + 256u * bytes[9];
        offset = 10;
    } else if (major == 2 || major == 3) {
        if (bytes.size() < 12) throw ArchiveError("truncated NPY header");
        header_length = load<std::uint32_t>(&bytes[8]);
        offset = 12;
    } else {
        throw ArchiveError("unsupported NPY version " + std::to_string(major));
    }
    // offset is known to be within the bytes here, so the subtraction cannot wrap; the test must
    // come before the iterators below are formed.
    if (bytes.size() - offset < header_length) throw ArchiveError("truncated NPY header");
    const std::string header(bytes.begin() + static_cast<long>(offset),
                             bytes.begin() + static_cast<long>(offset + header_length));
    NpyArray array;
    array.descr = header_value(header, "descr");
    const std::size_t size = element_size(array.descr);
    // load does not swap bytes, so big-endian numbers would come out wrong. Elements of one byte
    // have no order and pass.
    if (array.descr[0] == '>' && size > 1) {
        throw ArchiveError("big-endian arrays are not supported");
    }
    const bool fortran = header_value(header, "fortran_order") == "True";
    array.shape = parse_shape(header_value(header, "shape"));
    // to_c_order handles two dimensions only; with one or none both orders are the same.
    if (fortran && array.shape.size() > 2) {
        throw ArchiveError("Fortran-ordered arrays above two dimensions are not supported");
    }
    // Starts at the element size and multiplies in each dimension: "<f8" with shape (3, 2) gives 8
    // * 3 * 2 = 48 bytes. With no dimensions it stays at one element, and once the limit is passed
    // it stays empty.
    std::optional<std::uint64_t> expected = size;
    for (std::size_t n : array.shape) {
        if (expected) expected = bounded_product(*expected, n);
    }
    const std::size_t data_start = offset + header_length;
    if (!expected) throw ArchiveError("NPY shape is too large");
    // The exact match is what keeps the indexing in to_c_order within the data, so it has to come
    // before the reordering.
    if (bytes.size() - data_start != *expected) {
        throw ArchiveError("NPY data hold " + std::to_string(bytes.size() - data_start) +
                           " bytes, the header declares " + std::to_string(*expected));
    }
    array.data.assign(bytes.begin() + static_cast<long>(data_start), bytes.end());
    if (fortran && array.shape.size() == 2) {
        array.data = to_c_order(array.data, array.shape[0], array.shape[1], size);
    }
    return array;
}

// The member's bytes, refused unless its declared sizes fit the archive and the limits; the
// buffer grows with what really arrives, never beyond the declared size.
std::vector<std::uint8_t> read_member(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat,
                                      std::uint64_t archive_bytes, const std::string& name) {
    // libzip marks in valid which fields it filled in; the others must not be read.
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD;
    if ((stat.valid & needed) != needed) throw ArchiveError("member " + name + " has no size");
    if (stat.size > kMaxMemberBytes) {
        throw ArchiveError("member " + name + " declares " + std::to_string(stat.size) +
                           " bytes, more than " + std::to_string(kMaxMemberBytes));
    }
    if (stat.comp_size > archive_bytes) {
        throw ArchiveError("member " + name + " declares more bytes than the file holds");
    }
    const bool stored = stat.comp_method == ZIP_CM_STORE;
    // Stored data have the same size on both sides. Any other method is held to the deflate ratio,
    // with one byte added as slack: 100 compressed bytes may declare at most 101 * 1032 = 104232.
    if ((stored && stat.size != stat.comp_size) ||
        (!stored && stat.size > (stat.comp_size + 1) * kMaxDeflateRatio)) {
        throw ArchiveError("member " + name + " declares a size its data cannot have");
    }
    std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(archive, index, 0));
    if (!file) throw ArchiveError("cannot read member " + name + ": " + zip_strerror(archive));
    std::vector<std::uint8_t> bytes;
    std::uint64_t left = stat.size;
    std::uint8_t chunk[kReadChunk];
    while (left > 0) {
        // Never asks for more than is left, so the result cannot outgrow the declared size. A read
        // may return less than asked, and the loop then goes on.
        const auto want = static_cast<zip_uint64_t>(std::min<std::uint64_t>(left, kReadChunk));
        const zip_int64_t got = zip_fread(file.get(), chunk, want);
        if (got < 0) {
            throw ArchiveError("cannot read member " + name + ": " + zip_file_strerror(file.get()));
        }
        // Zero means the data have ended; if bytes are still owed, the test after the loop refuses
        // the member.
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
        left -= static_cast<std::uint64_t>(got);
    }
    if (left > 0) throw ArchiveError("member " + name + " is shorter than it declares");
    return bytes;
}

std::map<std::string, NpyArray> read_npz(const std::filesystem::path& path) {
    std::error_code size_error;
    // The overload with an error code does not throw, so a file that cannot be examined is
    // reported as an ArchiveError like the other failures.
    const std::uint64_t archive_bytes = std::filesystem::file_size(path, size_error);
    if (size_error) throw ArchiveError("cannot open: " + size_error.message());
    int error = 0;
    std::unique_ptr<zip_t, ZipClose> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        // The message must be copied before zip_error_fini, which may free the text it comes from.
        const std::string message = zip_error_strerror(&details);
        zip_error_fini(&details);
        throw ArchiveError("cannot open: " + message);
    }
    std::map<std::string, NpyArray> members;
    std::uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_NAME) == 0) {
            throw ArchiveError("cannot read member " + std::to_string(i + 1));
        }
        std::string name = stat.name;
        if (std::find(std::begin(kSessionMembers), std::end(kSessionMembers), name) ==
            std::end(kSessionMembers)) {
            continue;  // not one of ours: never read
        }
        const auto bytes = read_member(archive.get(), index, stat, archive_bytes, name);
        total += bytes.size();
        // Counts unpacked bytes and is tested after each member but before parsing, so at most one
        // member is read beyond the limit.
        if (total > kMaxArchiveBytes) {
            throw ArchiveError("the members hold more than " + std::to_string(kMaxArchiveBytes) +
                               " bytes");
        }
        // "shots.npy" becomes "shots", the key that read_archive_members asks for. If a name came
        // twice, the later array would replace the earlier one, though both count towards the
        // total.
        name.resize(name.size() - 4);
        members[name] = parse_npy(bytes);
    }
    return members;
}

// Flattens the array to doubles in C order and leaves the shape for the caller to check. Integers
// of 64 bits beyond 2^53 may be rounded, and booleans become 0 or 1.
std::vector<double> npy_numbers(const NpyArray& array) {
    const char kind = array.descr.size() >= 2 ? array.descr[1] : '?';
    const std::size_t size = element_size(array.descr);
    std::vector<double> out;
    // The type is tested for each element, so an array without elements gives an empty list
    // whatever its type.
    for (std::size_t at = 0; at + size <= array.data.size(); at += size) {
        const std::uint8_t* p = &array.data[at];
        if (kind == 'f' && size == 8)
            out.push_back(load<double>(p));
        else if (kind == 'f' && size == 4)
            out.push_back(load<float>(p));
        else if (kind == 'i' && size == 8)
            out.push_back(static_cast<double>(load<std::int64_t>(p)));
        else if (kind == 'i' && size == 4)
            out.push_back(load<std::int32_t>(p));
        else if (kind == 'i' && size == 2)
            out.push_back(load<std::int16_t>(p));
        else if (kind == 'i' && size == 1)
            out.push_back(load<std::int8_t>(p));
        else if (kind == 'u' && size == 8)
            out.push_back(static_cast<double>(load<std::uint64_t>(p)));
        else if (kind == 'u' && size == 4)
            out.push_back(load<std::uint32_t>(p));
        else if (kind == 'u' && size == 2)
            out.push_back(load<std::uint16_t>(p));
        else if ((kind == 'u' || kind == 'b') && size == 1)
            out.push_back(*p);
        else
            throw ArchiveError("not a number array: " + array.descr);
    }
    return out;
}

// Reads the array as one text up to the first zero: a "<U12" element of 48 bytes that holds four
// letters gives those four.
std::string npy_utf8(const NpyArray& array) {
    if (array.descr.size() < 3 || array.descr[1] != 'U') {
        throw ArchiveError("not a text array: " + array.descr);
    }
    std::vector<char32_t> points;
    for (std::size_t at = 0; at + 4 <= array.data.size(); at += 4) {
        const auto point = load<std::uint32_t>(&array.data[at]);
        if (point == 0) break;  // numpy pads short texts with zero code points
        points.push_back(static_cast<char32_t>(point));
    }
    return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size())).toStdString();
}

// A stored whole number (a capture, a reading, a code) as an int, refused when it is none.
int whole_number(double value, const std::string& key) {
    // The range must be tested before the cast, because converting a double that does not fit an
    // int is undefined. NaN needs isfinite, as it compares false with both limits.
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        throw ArchiveError("array " + key + " holds " + std::to_string(value) +
                           ", not a whole number");
    }
    return static_cast<int>(value);
}

SessionArchiveData read_archive_members(const std::filesystem::path& path) {
    auto members = read_npz(path);
    SessionArchiveData data;
    auto rows = [&](const std::string& key, std::size_t width) {
        const NpyArray& array = member(members, key);
        const std::vector<double> values = npy_numbers(array);
        // A single row may come as a flat array: shape (2) is one shot and shape (0) is none. With
        // these three forms the number of values is a multiple of width, so the loops below always
        // take whole rows; a raw array of shape (3, 4) gives 12 values and three rows.
        const bool one_row = array.shape.size() == 1 && array.shape[0] == width;
        const bool none = array.shape.size() == 1 && array.shape[0] == 0;
        const bool matrix = array.shape.size() == 2 && array.shape[1] == width;
        if (!one_row && !none && !matrix) {
            throw ArchiveError("array " + key + " has the wrong shape");
        }
        return values;
    };
    const auto shots = rows("shots", 2);
    // Written as i + 1 < size() because size() - 1 would wrap round for an empty list.
    for (std::size_t i = 0; i + 1 < shots.size(); i += 2)
        data.shots.push_back({shots[i], shots[i + 1]});
    const auto raw = rows("raw", 4);
    for (std::size_t i = 0; i + 3 < raw.size(); i += 4) {
        data.raw.push_back({whole_number(raw[i], "raw"), whole_number(raw[i + 1], "raw"),
                            whole_number(raw[i + 2], "raw"), whole_number(raw[i + 3], "raw")});
    }
    data.timestamps = npy_numbers(member(members, "timestamps"));
    const auto code = npy_numbers(member(members, "discipline"));
    // Counts values and not dimensions, so a scalar and an array of one element both pass.
    if (code.size() != 1) throw ArchiveError("array discipline must hold one code");
    data.discipline = whole_number(code[0], "discipline");
    data.scores = npy_numbers(member(members, "scores"));
    data.name = npy_utf8(member(members, "name"));
    for (double t : npy_numbers(member(members, "temp")))
        data.temp.push_back(whole_number(t, "temp"));
    data.date = npy_utf8(member(members, "date"));
    // Added later: archives written before it have no covariances.
    if (members.count("covariance") != 0) {
        // member() throws for a missing key, hence the count test first. When the array is there,
        // it must have three columns like any other matrix; otherwise data.covariance stays empty.
        const auto covariance = rows("covariance", 3);
        for (std::size_t i = 0; i + 2 < covariance.size(); i += 3) {
            data.covariance.push_back({covariance[i], covariance[i + 1], covariance[i + 2]});
        }
    }
    return data;
}

}  // namespace

// The base class gets the full message with the path, while reason_ keeps the bare cause.
NotASessionArchive::NotASessionArchive(const std::filesystem::path& file, const std::string& reason)
    : ArchiveError(file.string() + ": not a session archive: " + reason), reason_(reason) {}

// Only ArchiveError is converted; other exceptions, such as a failed allocation, pass through
// unchanged. The new exception is itself an ArchiveError, so a handler for that type catches it
// too.
SessionArchiveData read_session_archive(const std::filesystem::path& path) {
    try {
        return read_archive_members(path);
    } catch (const ArchiveError& e) {
        throw NotASessionArchive(path, e.what());
    }
}

}  // namespace halvik

#include "session/npz_reader.h"

#include <zip.h>

#include <QString>
#include <cstring>
#include <map>
#include <memory>

namespace halvik {
namespace {

struct ZipClose {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

template <typename T>
T load(const std::uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::vector<std::size_t> parse_shape(const std::string& text) {
    std::vector<std::size_t> shape;
    std::size_t value = 0;
    bool in_number = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<std::size_t>(c - '0');
            in_number = true;
        } else if (in_number) {
            shape.push_back(value);
            value = 0;
            in_number = false;
        }
    }
    if (in_number) shape.push_back(value);
    return shape;
}

// The text after "'key':" in the header dictionary, up to the end of its value: a quoted text
// without the quotes, a parenthesised tuple without the parentheses, or a bare word.
std::string header_value(const std::string& header, const std::string& key) {
    const std::size_t at = header.find("'" + key + "'");
    if (at == std::string::npos) throw ArchiveError("NPY header has no " + key);
    std::size_t p = header.find(':', at);
    if (p == std::string::npos) throw ArchiveError("NPY header has no " + key);
    p = header.find_first_not_of(' ', p + 1);
    if (p == std::string::npos) throw ArchiveError("NPY header has no " + key);
    const char open = header[p];
    const char close = open == '\'' ? '\'' : open == '(' ? ')' : ',';
    const std::size_t from = open == '\'' || open == '(' ? p + 1 : p;
    const std::size_t to = header.find(close, from);
    if (to == std::string::npos) throw ArchiveError("NPY header is malformed");
    return header.substr(from, to - from);
}

std::size_t element_count(const std::vector<std::size_t>& shape) {
    std::size_t count = 1;
    for (std::size_t n : shape) count *= n;
    return count;
}

// Element size from the type text: "<f8" -> 8, "<U12" -> 48.
std::size_t element_size(const std::string& descr) {
    if (descr.size() < 3) throw ArchiveError("unsupported element type " + descr);
    const std::size_t n = std::stoul(descr.substr(2));
    return descr[1] == 'U' ? 4 * n : n;
}

// Rows of a C-ordered copy of a two-dimensional Fortran-ordered array.
std::vector<std::uint8_t> to_c_order(const std::vector<std::uint8_t>& data, std::size_t rows,
                                     std::size_t cols, std::size_t size) {
    std::vector<std::uint8_t> out(data.size());
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            std::memcpy(&out[(r * cols + c) * size], &data[(c * rows + r) * size], size);
        }
    }
    return out;
}

NpyArray& member(std::map<std::string, NpyArray>& members, const std::string& key) {
    auto it = members.find(key);
    if (it == members.end()) throw ArchiveError("archive has no array " + key);
    return it->second;
}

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
    if (bytes.size() < offset + header_length) throw ArchiveError("truncated NPY header");
    const std::string header(bytes.begin() + static_cast<long>(offset),
                             bytes.begin() + static_cast<long>(offset + header_length));
    NpyArray array;
    array.descr = header_value(header, "descr");
    if (array.descr.size() < 3) throw ArchiveError("unsupported element type " + array.descr);
    if (array.descr[0] == '>' && element_size(array.descr) > 1) {
        throw ArchiveError("big-endian arrays are not supported");
    }
    const bool fortran = header_value(header, "fortran_order") == "True";
    array.shape = parse_shape(header_value(header, "shape"));
    const std::size_t size = element_size(array.descr);
    const std::size_t expected = element_count(array.shape) * size;
    const std::size_t data_start = offset + header_length;
    if (bytes.size() < data_start + expected) throw ArchiveError("truncated NPY data");
    array.data.assign(bytes.begin() + static_cast<long>(data_start),
                      bytes.begin() + static_cast<long>(data_start + expected));
    if (fortran && array.shape.size() == 2) {
        array.data = to_c_order(array.data, array.shape[0], array.shape[1], size);
    } else if (fortran && array.shape.size() > 2) {
        throw ArchiveError("Fortran-ordered arrays above two dimensions are not supported");
    }
    return array;
}

std::map<std::string, NpyArray> read_npz(const std::filesystem::path& path) {
    int error = 0;
    std::unique_ptr<zip_t, ZipClose> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const std::string message = zip_error_strerror(&details);
        zip_error_fini(&details);
        throw ArchiveError("cannot open " + path.string() + ": " + message);
    }
    std::map<std::string, NpyArray> members;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0) {
            throw ArchiveError("cannot read " + path.string());
        }
        std::string name = stat.name;
        if (!name.ends_with(".npy")) continue;
        std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen_index(archive.get(), index, 0));
        if (!file) throw ArchiveError("cannot read member " + name);
        std::vector<std::uint8_t> bytes(stat.size);
        const zip_int64_t got = zip_fread(file.get(), bytes.data(), bytes.size());
        if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) {
            throw ArchiveError("cannot read member " + name);
        }
        name.resize(name.size() - 4);
        members[name] = parse_npy(bytes);
    }
    return members;
}

std::vector<double> npy_numbers(const NpyArray& array) {
    const char kind = array.descr.size() >= 2 ? array.descr[1] : '?';
    const std::size_t size = element_size(array.descr);
    std::vector<double> out;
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

}  // namespace

SessionArchiveData read_session_archive(const std::filesystem::path& path) {
    auto members = read_npz(path);
    SessionArchiveData data;
    auto rows = [&](const std::string& key, std::size_t width) {
        const NpyArray& array = member(members, key);
        const std::vector<double> values = npy_numbers(array);
        const bool one_row = array.shape.size() == 1 && array.shape[0] == width;
        const bool none = array.shape.size() == 1 && array.shape[0] == 0;
        const bool matrix = array.shape.size() == 2 && array.shape[1] == width;
        if (!one_row && !none && !matrix) {
            throw ArchiveError("array " + key + " has the wrong shape");
        }
        return values;
    };
    const auto shots = rows("shots", 2);
    for (std::size_t i = 0; i + 1 < shots.size(); i += 2)
        data.shots.push_back({shots[i], shots[i + 1]});
    const auto raw = rows("raw", 4);
    for (std::size_t i = 0; i + 3 < raw.size(); i += 4) {
        data.raw.push_back({static_cast<int>(raw[i]), static_cast<int>(raw[i + 1]),
                            static_cast<int>(raw[i + 2]), static_cast<int>(raw[i + 3])});
    }
    data.timestamps = npy_numbers(member(members, "timestamps"));
    const auto code = npy_numbers(member(members, "discipline"));
    if (code.size() != 1) throw ArchiveError("array discipline must hold one code");
    data.discipline = static_cast<int>(code[0]);
    data.scores = npy_numbers(member(members, "scores"));
    data.name = npy_utf8(member(members, "name"));
    for (double t : npy_numbers(member(members, "temp"))) data.temp.push_back(static_cast<int>(t));
    data.date = npy_utf8(member(members, "date"));
    // Added later: archives written before it have no covariances.
    if (members.count("covariance") != 0) {
        const auto covariance = rows("covariance", 3);
        for (std::size_t i = 0; i + 2 < covariance.size(); i += 3) {
            data.covariance.push_back({covariance[i], covariance[i + 1], covariance[i + 2]});
        }
    }
    return data;
}

}  // namespace halvik

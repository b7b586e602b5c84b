// Session archives made byte by byte, for tests that feed the reader what no honest writer
// writes: headers that lie about the shape, ZIP entries that lie about their size, bad element
// types, Fortran order. Members are stored (not deflated); every size field can be overridden.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace halvik::testing {

using ForgedBytes = std::vector<std::uint8_t>;

inline std::uint32_t crc32_of(const ForgedBytes& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// An NPY member of format version 1.0: the header dictionary text as given (padded so the
// data start on 64 bytes), then the data.
inline ForgedBytes npy_member(const std::string& dictionary, const ForgedBytes& data) {
    std::string header = dictionary;
    while ((10 + header.size() + 1) % 64 != 0) header += ' ';
    header += '\n';
    ForgedBytes out = {0x93,
                       'N',
                       'U',
                       'M',
                       'P',
                       'Y',
                       1,
                       0,
                       static_cast<std::uint8_t>(header.size() & 0xFF),
                       static_cast<std::uint8_t>(header.size() >> 8)};
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline std::string npy_dictionary(const std::string& descr, bool fortran,
                                  const std::string& shape) {
    return "{'descr': '" + descr + "', 'fortran_order': " + (fortran ? "True" : "False") +
           ", 'shape': (" + shape + "), }";
}

template <typename T>
ForgedBytes little_endian(const std::vector<T>& values) {
    ForgedBytes out(values.size() * sizeof(T));
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::memcpy(&out[i * sizeof(T)], &values[i], sizeof(T));
    }
    return out;
}

inline ForgedBytes utf32_text(const std::string& ascii) {
    std::vector<std::uint32_t> points(ascii.begin(), ascii.end());
    return little_endian(points);
}

struct ForgedMember {
    ForgedMember(std::string member_name, ForgedBytes member_bytes,
                 std::optional<std::uint32_t> declared = std::nullopt)
        : name(std::move(member_name)), bytes(std::move(member_bytes)), declared_size(declared) {}
    std::string name;  // "shots.npy"
    ForgedBytes bytes;
    std::optional<std::uint32_t> declared_size;  // what the ZIP headers claim; none: the truth
};

// The eight members of a small, valid session of three shots (positions newest first), with
// the frames stored Fortran-ordered, as numpy writes a transposed array.
inline std::vector<ForgedMember> valid_session_members() {
    const std::vector<double> shots = {1.5, -2.0, 3.25, 4.0, -6.0, 7.5};
    // raw is 3 x 4, written column by column.
    const std::vector<std::int64_t> raw_columns = {30000, 30010, 30020, 30100, 30110, 30120,
                                                   30200, 30210, 30220, 30300, 30310, 30320};
    return {
        {"shots.npy", npy_member(npy_dictionary("<f8", false, "3, 2"), little_endian(shots))},
        {"raw.npy", npy_member(npy_dictionary("<i8", true, "3, 4"), little_endian(raw_columns))},
        {"timestamps.npy", npy_member(npy_dictionary("<f8", false, "3,"),
                                      little_endian(std::vector<double>{1.0, 2.0, 3.0}))},
        {"discipline.npy",
         npy_member(npy_dictionary("<i8", false, ""), little_endian(std::vector<std::int64_t>{1}))},
        {"scores.npy", npy_member(npy_dictionary("<f8", false, "3,"),
                                  little_endian(std::vector<double>{10.1, 9.5, 8.0}))},
        {"name.npy", npy_member(npy_dictionary("<U3", false, ""), utf32_text("Ann"))},
        {"temp.npy", npy_member(npy_dictionary("<i8", false, "3,"),
                                little_endian(std::vector<std::int64_t>{180, 181, 182}))},
        {"date.npy", npy_member(npy_dictionary("<U10", false, ""), utf32_text("2026-12-18"))},
    };
}

// A ZIP of stored members, each size field (local and central) the declared size.
inline ForgedBytes stored_zip(const std::vector<ForgedMember>& members) {
    ForgedBytes out;
    ForgedBytes directory;
    auto put16 = [](ForgedBytes& b, std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](ForgedBytes& b, std::uint32_t v) {
        put16(b, v & 0xFFFF);
        put16(b, v >> 16);
    };
    for (const ForgedMember& m : members) {
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32_of(m.bytes);
        const std::uint32_t size =
            m.declared_size.value_or(static_cast<std::uint32_t>(m.bytes.size()));
        const auto name_length = static_cast<std::uint32_t>(m.name.size());
        put32(out, 0x04034b50);
        for (std::uint32_t v : {20u, 0u, 0u, 0u, 0x21u}) put16(out, v);  // version ... date
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, name_length);
        put16(out, 0);
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.insert(out.end(), m.bytes.begin(), m.bytes.end());

        put32(directory, 0x02014b50);
        for (std::uint32_t v : {20u, 20u, 0u, 0u, 0u, 0x21u}) put16(directory, v);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        for (std::uint32_t v : {name_length, 0u, 0u, 0u, 0u}) put16(directory, v);
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory.insert(directory.end(), m.name.begin(), m.name.end());
    }
    const auto directory_offset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(members.size()));
    put16(out, static_cast<std::uint32_t>(members.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directory_offset);
    put16(out, 0);
    return out;
}

inline void write_bytes(const std::filesystem::path& file, const ForgedBytes& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// The valid session with the member `name` replaced.
inline std::vector<ForgedMember> session_with(const std::string& name, ForgedMember replacement) {
    auto members = valid_session_members();
    for (auto& m : members) {
        if (m.name == name) m = std::move(replacement);
    }
    return members;
}

}  // namespace halvik::testing

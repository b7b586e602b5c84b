/*
 * Builds NPY arrays in memory and writes them as one ZIP archive. The npy_ functions for numbers
 * and text pair raw element bytes with a type text and a shape, npy_bytes puts the header in
 * front, and write_npz stores the results as members. The archive grows under a temporary name and
 * takes its final name only after libzip has closed it without error.
 */
#include "session/npz_writer.h"

#include <zip.h>

#include <QList>
#include <QString>
#include <bit>
#include <cstring>
#include <memory>

namespace halvik {
namespace {

static_assert(std::endian::native == std::endian::little,
              "archives are written in the machine's byte order, which must be little-endian");

// Copies the values' memory as it stands, which agrees with the '<' in the type texts only on a
// little-endian machine, hence the assertion above.
template <typename T>
std::vector<std::uint8_t> raw_bytes(const std::vector<T>& values) {
    std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
    if (!values.empty()) {
        std::memcpy(bytes.data(), values.data(), bytes.size());
    }
    return bytes;
}

// Writes the shape as a Python tuple: {} gives "()", {5} gives "(5,)" and {3, 2} gives "(3, 2)".
std::string shape_text(const std::vector<std::size_t>& shape) {
    if (shape.empty()) return "()";
    std::string text = "(";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(shape[i]);
    }
    // Python reads "(5)" as a plain number; the comma makes it a tuple.
    if (shape.size() == 1) text += ",";
    return text + ")";
}

std::string zip_message(zip_t* archive) {
    return zip_strerror(archive);
}

// Takes effect when an exception leaves write_npz before the archive is closed: the pending
// members are dropped unwritten.
struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

}  // namespace

// The product of the shape must equal the number of values; it goes into the header unchecked.
NpyArray npy_float64(const std::vector<double>& values, std::vector<std::size_t> shape) {
    return {"<f8", std::move(shape), raw_bytes(values)};
}

NpyArray npy_int64(const std::vector<std::int64_t>& values, std::vector<std::size_t> shape) {
    return {"<i8", std::move(shape), raw_bytes(values)};
}

NpyArray npy_text(const std::string& utf8) {
    const QList<uint> points = QString::fromStdString(utf8).toUcs4();
    std::vector<std::uint32_t> code_points(points.begin(), points.end());
    if (code_points.empty()) {
        code_points.push_back(0);  // numpy's empty text is one zero code point wide
    }
    // The width counts code points, not UTF-8 bytes: "Abc" becomes "<U3" with 12 bytes of data.
    // The empty shape marks a single text.
    return {"<U" + std::to_string(code_points.size()), {}, raw_bytes(code_points)};
}

std::vector<std::uint8_t> npy_bytes(const NpyArray& array) {
    std::string header = "{'descr': '" + array.descr +
                         "', 'fortran_order': False, 'shape': " + shape_text(array.shape) + ", }";
    constexpr std::size_t kPreamble = 10;  // magic (6), version (2), header length (2)
    // The extra one is the closing newline. A header of 59 characters gives 10 + 59 + 1 = 70, so
    // 58 spaces follow and the data start at 128. The outer remainder keeps an already aligned
    // header from gaining 64 spaces.
    const std::size_t unpadded = kPreamble + header.size() + 1;
    header.append((64 - unpadded % 64) % 64, ' ');
    header += '\n';
    std::vector<std::uint8_t> bytes = {0x93, 'N', 'U', 'M', 'P', 'Y', 1, 0};
    const auto length = static_cast<std::uint16_t>(header.size());
    bytes.push_back(static_cast<std::uint8_t>(length & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(length >> 8));
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), array.data.begin(), array.data.end());
    return bytes;
}

void write_npz(const std::filesystem::path& path,
               const std::vector<std::pair<std::string, NpyArray>>& members) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    int error = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(
        zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const std::string message = zip_error_strerror(&details);
        zip_error_fini(&details);
        throw ArchiveError("cannot create " + temporary.string() + ": " + message);
    }
    // libzip reads the member data when the archive is closed, so the bytes must live until then.
    std::vector<std::vector<std::uint8_t>> contents;
    contents.reserve(members.size());
    for (const auto& [key, array] : members) {
        contents.push_back(npy_bytes(array));
        const auto& bytes = contents.back();
        // The final zero tells libzip not to free the buffer, which stays owned by contents.
        zip_source_t* source = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
        if (!source) {
            throw ArchiveError("cannot add " + key + ": " + zip_message(archive.get()));
        }
        const zip_int64_t index = zip_file_add(archive.get(), (key + ".npy").c_str(), source,
                                               ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // Only a successful zip_file_add takes over the source, so after a failure it must be
            // freed here.
            zip_source_free(source);
            throw ArchiveError("cannot add " + key + ": " + zip_message(archive.get()));
        }
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_STORE,
                                     0) != 0) {
            throw ArchiveError("cannot store " + key + ": " + zip_message(archive.get()));
        }
    }
    // A failed close leaves the archive open, so its message can still be read and the deleter
    // still has to discard it.
    if (zip_close(archive.get()) != 0) {
        throw ArchiveError("cannot write " + temporary.string() + ": " +
                           zip_message(archive.get()));
    }
    archive.release();  // closed and freed by zip_close
    std::error_code renamed;
    // Until this step an existing file at path keeps its old content, whatever failed before.
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        throw ArchiveError("cannot write " + path.string() + ": " + renamed.message());
    }
}

}  // namespace halvik

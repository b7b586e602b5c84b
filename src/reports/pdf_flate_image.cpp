#include "reports/pdf_flate_image.h"

#include <hpdf.h>
#include <zlib.h>

#include <limits>
#include <memory>

namespace halvik {
namespace {

// The deflated bytes of the raster's rows; empty when zlib fails. The fastest level and
// run-length matching: a face raster is large flat areas, which that shrinks as well as any.
// The output buffer is left uninitialised, so only the pages it fills are ever touched.
struct Deflated {
    std::unique_ptr<Bytef[]> bytes;
    std::size_t size = 0;
};

Deflated deflated(const cv::Mat& rgb) {
    const auto row_bytes = static_cast<uLong>(rgb.cols) * 3;
    const uLong bound = compressBound(row_bytes * static_cast<uLong>(rgb.rows));
    Deflated out{std::unique_ptr<Bytef[]>(new Bytef[bound]), 0};
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return {};
    z.next_out = out.bytes.get();
    z.avail_out = static_cast<uInt>(bound);
    int status = Z_OK;
    for (int row = 0; row < rgb.rows && status == Z_OK; ++row) {
        z.next_in = const_cast<Bytef*>(rgb.ptr<Bytef>(row));
        z.avail_in = static_cast<uInt>(row_bytes);
        status = deflate(&z, row + 1 == rgb.rows ? Z_FINISH : Z_NO_FLUSH);
    }
    out.size = z.total_out;
    deflateEnd(&z);
    if (status != Z_STREAM_END) return {};
    return out;
}

// The stream's bytes are deflated already: libharu writes them as they are and this names
// the filter that undoes them.
HPDF_STATUS write_flate_filter(HPDF_Dict, HPDF_Stream stream) {
    return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

}  // namespace

void* load_deflated_rgb_image(void* doc_handle, const cv::Mat& rgb) {
    if (rgb.cols <= 0 || rgb.rows <= 0 || rgb.type() != CV_8UC3) return nullptr;
    const Deflated data = deflated(rgb);
    if (data.size == 0 || data.size > std::numeric_limits<HPDF_UINT>::max()) return nullptr;

    auto* doc = static_cast<HPDF_Doc>(doc_handle);
    HPDF_Dict image = HPDF_DictStream_New(doc->mmgr, doc->xref);
    if (image == nullptr) return nullptr;
    image->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
    image->filter = HPDF_STREAM_FILTER_NONE;  // libharu must not deflate it a second time
    image->write_fn = write_flate_filter;
    const bool described =
        HPDF_Dict_AddName(image, "Type", "XObject") == HPDF_OK &&
        HPDF_Dict_AddName(image, "Subtype", "Image") == HPDF_OK &&
        HPDF_Dict_AddName(image, "ColorSpace", "DeviceRGB") == HPDF_OK &&
        HPDF_Dict_AddNumber(image, "Width", static_cast<HPDF_INT32>(rgb.cols)) == HPDF_OK &&
        HPDF_Dict_AddNumber(image, "Height", static_cast<HPDF_INT32>(rgb.rows)) == HPDF_OK &&
        HPDF_Dict_AddNumber(image, "BitsPerComponent", 8) == HPDF_OK;
    if (!described) return nullptr;
    if (HPDF_Stream_Write(image->stream, data.bytes.get(), static_cast<HPDF_UINT>(data.size)) !=
        HPDF_OK) {
        return nullptr;
    }
    return image;
}

}  // namespace halvik

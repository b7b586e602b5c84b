/*
 * Builds A4 pages through libharu and turns the library's error codes into PdfError exceptions.
 * The document owns the library handle, the fonts and the error state; a page only draws, and
 * hands the outcome of its library calls to the document's check(). An error is recorded in the
 * callback and thrown by the check() that follows the call, which also clears it. Nothing reaches
 * the disk before save().
 */
#include "reports/pdf_document.h"

#include <hpdf.h>

#include "reports/pdf_flate_image.h"
#include "reports/print_resolution.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace halvik {

namespace {

HPDF_Doc doc_of(void* handle) {
    return static_cast<HPDF_Doc>(handle);
}
HPDF_Page page_of(void* handle) {
    return static_cast<HPDF_Page>(handle);
}
HPDF_REAL real(double v) {
    return static_cast<HPDF_REAL>(v);
}

std::string describe(unsigned long code, unsigned long detail, const char* call) {
    char text[128];
    std::snprintf(text, sizeof text, "PDF error 0x%04lX (detail %lu) in %s", code, detail, call);
    return text;
}

}  // namespace

PdfError::PdfError(unsigned long code, unsigned long detail, const std::string& what)
    : std::runtime_error(what), code_(code), detail_(detail) {}

// libharu calls its error handler from inside C code, where an exception must not pass; the
// handler only records the error and the C++ side throws once the call has returned.
struct PdfDocument::ErrorState {
    // Zero means that no error is waiting to be thrown.
    unsigned long code = 0;
    unsigned long detail = 0;
};

namespace {

// What libharu holds, counted through its allocator: each block carries its size in front.
std::atomic<std::size_t> library_bytes_held{0};

// The size sits in a whole max_align_t in front of the block, so the pointer handed out stays
// aligned for any ordinary type. Where that type has 16 bytes, a request for 100 takes 116 and
// counts as 100.
void* HPDF_STDCALL counted_alloc(HPDF_UINT size) {
    auto* block = static_cast<std::max_align_t*>(std::malloc(sizeof(std::max_align_t) + size));
    if (block == nullptr) return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    library_bytes_held += size;
    return block + 1;
}

// Steps back over the size that counted_alloc stored, so it may be given only blocks from there.
void HPDF_STDCALL counted_free(void* memory) {
    if (memory == nullptr) return;
    auto* block = static_cast<std::max_align_t*>(memory) - 1;
    library_bytes_held -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

void HPDF_STDCALL record_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data) {
    auto* state = static_cast<PdfDocument::ErrorState*>(user_data);
    if (state->code == 0) {  // keep the first, it names the cause
        state->code = error_no;
        state->detail = detail_no;
    }
}

}  // namespace

PdfDocument::PdfDocument() : error_(std::make_unique<ErrorState>()) {
    // The library keeps the raw pointer to the error state, which is why the state lives on the
    // heap and is made before the handle. A pool size of 0 means no memory pool, so blocks are
    // allocated and freed one by one through the counting functions.
    handle_ = HPDF_NewEx(record_error, counted_alloc, counted_free, 0, error_.get());
    if (handle_ == nullptr) throw PdfError(HPDF_FAILD_TO_ALLOC_MEM, 0, "PDF document not created");
    check(HPDF_SetCompressionMode(doc_of(handle_), HPDF_COMP_ALL), "HPDF_SetCompressionMode");
}

PdfDocument::~PdfDocument() {
    if (handle_ != nullptr) HPDF_Free(doc_of(handle_));
}

// Throws when either the callback or the returned status reports an error, and prefers the
// callback's code, which is the first one recorded. Both the own state and libharu's are cleared
// before the throw; otherwise the next check() would report this error again for a call that went
// well.
void PdfDocument::check(unsigned long status, const char* call) {
    if (error_->code == 0 && status == HPDF_OK) return;
    const unsigned long code = error_->code != 0 ? error_->code : status;
    const unsigned long detail = error_->detail;
    error_->code = 0;
    error_->detail = 0;
    HPDF_ResetError(doc_of(handle_));
    throw PdfError(code, detail, describe(code, detail, call));
}

void* PdfDocument::font(PdfFont which) {
    const auto index = static_cast<std::size_t>(which);
    // Each font is fetched on first use and then reused. The handle belongs to the document and
    // goes with it.
    if (fonts_[index] == nullptr) {
        const char* name = which == PdfFont::Helvetica ? "Helvetica" : "Helvetica-Bold";
        fonts_[index] = HPDF_GetFont(doc_of(handle_), name, "WinAnsiEncoding");
        // A null handle is given a code of its own, so that check() throws even if the callback
        // recorded nothing. The pages and pictures below do the same.
        check(fonts_[index] != nullptr ? HPDF_OK : HPDF_INVALID_FONTDEF_DATA, "HPDF_GetFont");
    }
    return fonts_[index];
}

// The sum over all documents alive, in bytes as requested, without the space for the stored sizes.
std::size_t PdfDocument::library_bytes() {
    return library_bytes_held.load();
}

PdfPage PdfDocument::add_page() {
    HPDF_Page page = HPDF_AddPage(doc_of(handle_));
    check(page != nullptr ? HPDF_OK : HPDF_INVALID_PAGE, "HPDF_AddPage");
    check(HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT), "HPDF_Page_SetSize");
    return PdfPage(*this, page);
}

void PdfDocument::save(const std::filesystem::path& file) {
    // Through libharu's memory stream and a C++ stream, so that any path the platform
    // accepts works, not only what fits a narrow C string.
    HPDF_Doc doc = doc_of(handle_);
    check(HPDF_SaveToStream(doc), "HPDF_SaveToStream");
    // Rewinds the stream, so that reading starts at the first byte.
    check(HPDF_ResetStream(doc), "HPDF_ResetStream");
    std::vector<HPDF_BYTE> bytes(HPDF_GetStreamSize(doc));
    // Goes in as the room in the buffer and comes back as the number of bytes read, to which the
    // buffer is then cut.
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    const HPDF_STATUS read = HPDF_ReadFromStream(doc, bytes.data(), &size);
    // Reading the whole stream may end in "end of stream", which is success here.
    if (read == HPDF_STREAM_EOF) {
        *error_ = ErrorState{};
        // The callback may have recorded the end of the stream too, so both states are cleared, or
        // the next check() would throw for it.
        HPDF_ResetError(doc);
    } else {
        check(read, "HPDF_ReadFromStream");
    }
    bytes.resize(size);

    // Written beside the chosen name and renamed over it at the end, so a write that fails
    // leaves neither a half-written file nor loses a report already saved under that name.
    std::filesystem::path partial = file;
    // Appended to the full name, "a.pdf" becomes "a.pdf.partial" in the same directory, so the
    // rename does not have to cross file systems.
    partial += ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) throw PdfError(HPDF_FILE_OPEN_ERROR, 0, "cannot open " + file.string());
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, and a full disk may show only here. So the stream
    // is closed before it is tested and before the file is renamed.
    out.close();
    std::error_code renamed;
    if (out) std::filesystem::rename(partial, file, renamed);
    // Reached by a failed write, where the rename was skipped, and by a failed rename. An error in
    // removing the partial file is dropped, so the caller hears of the one that matters.
    if (!out || renamed) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw PdfError(HPDF_FILE_IO_ERROR, 0, "cannot write " + file.string());
    }
}

void PdfPage::text(double x, double y, std::string_view utf8, PdfFont font, double size) {
    HPDF_Page page = page_of(handle_);
    // Converted to the encoding the fonts were loaded with, as the library takes single-byte text
    // here.
    const std::string encoded = to_win_ansi(utf8);
    doc_->check(HPDF_Page_BeginText(page), "HPDF_Page_BeginText");
    doc_->check(
        HPDF_Page_SetFontAndSize(page, static_cast<HPDF_Font>(doc_->font(font)), real(size)),
        "HPDF_Page_SetFontAndSize");
    doc_->check(HPDF_Page_TextOut(page, real(x), real(y), encoded.c_str()), "HPDF_Page_TextOut");
    doc_->check(HPDF_Page_EndText(page), "HPDF_Page_EndText");
}

// Draws the outline of the path built just before and ends it. libharu accepts text and pictures
// only outside a path, so each shape is stroked at once.
void PdfPage::stroke_path() {
    doc_->check(HPDF_Page_Stroke(page_of(handle_)), "HPDF_Page_Stroke");
}

// Coordinates are in points, 1/72 inch, from the lower left corner of the page with y going up.
void PdfPage::line(double x1, double y1, double x2, double y2) {
    HPDF_Page page = page_of(handle_);
    doc_->check(HPDF_Page_MoveTo(page, real(x1), real(y1)), "HPDF_Page_MoveTo");
    doc_->check(HPDF_Page_LineTo(page, real(x2), real(y2)), "HPDF_Page_LineTo");
    stroke_path();
}

void PdfPage::circle(double cx, double cy, double radius) {
    doc_->check(HPDF_Page_Circle(page_of(handle_), real(cx), real(cy), real(radius)),
                "HPDF_Page_Circle");
    stroke_path();
}

void PdfPage::rectangle(double x, double y, double width, double height) {
    doc_->check(HPDF_Page_Rectangle(page_of(handle_), real(x), real(y), real(width), real(height)),
                "HPDF_Page_Rectangle");
    stroke_path();
}

void PdfPage::picture_rgb(const cv::Mat& rgb, double x, double y, double width, double height) {
    // The type tells depth and channel count but not the order of the colours. OpenCV often holds
    // BGR, so the caller must have converted it.
    if (rgb.empty() || rgb.type() != CV_8UC3) {
        throw PdfError(HPDF_INVALID_IMAGE, 0, "picture is not an 8-bit RGB raster");
    }
    auto image = static_cast<HPDF_Image>(
        load_deflated_rgb_image(doc_->handle_, at_print_resolution(rgb, width, height)));
    doc_->check(image != nullptr ? HPDF_OK : HPDF_INVALID_IMAGE, "load_deflated_rgb_image");
    doc_->check(
        HPDF_Page_DrawImage(page_of(handle_), image, real(x), real(y), real(width), real(height)),
        "HPDF_Page_DrawImage");
}

void PdfPage::picture_png(std::span<const std::uint8_t> png, double x, double y, double width,
                          double height) {
    HPDF_Image image = HPDF_LoadPngImageFromMem(doc_of(doc_->handle_), png.data(),
                                                static_cast<HPDF_UINT>(png.size()));
    doc_->check(image != nullptr ? HPDF_OK : HPDF_INVALID_PNG_IMAGE, "HPDF_LoadPngImageFromMem");
    // The point is the picture's lower left corner; width and height stretch it without regard to
    // its own proportions.
    doc_->check(
        HPDF_Page_DrawImage(page_of(handle_), image, real(x), real(y), real(width), real(height)),
        "HPDF_Page_DrawImage");
}

}  // namespace halvik

#pragma once
// A small PDF writer over libharu: A4 portrait pages measured in points from the lower-left
// corner, the two base-14 Helvetica fonts, text, lines, open circles, rectangles and pictures.
// Every libharu failure becomes a PdfError.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <opencv2/core.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace halvik {

class PdfError : public std::runtime_error {
  public:
    PdfError(unsigned long code, unsigned long detail, const std::string& what);
    unsigned long code() const { return code_; }
    unsigned long detail() const { return detail_; }

  private:
    unsigned long code_;
    unsigned long detail_;
};

enum class PdfFont { Helvetica, HelveticaBold };

// Millimetres to points.
constexpr double mm(double millimetres) {
    return millimetres * 72.0 / 25.4;
}

inline constexpr double kA4Width = 595.276;
inline constexpr double kA4Height = 841.89;

class PdfDocument;

// One page of a document; valid as long as its document.
class PdfPage {
  public:
    // Text with its baseline starting at (x, y).
    void text(double x, double y, std::string_view utf8, PdfFont font = PdfFont::Helvetica,
              double size = 14);
    void line(double x1, double y1, double x2, double y2);
    void circle(double cx, double cy, double radius);                 // outline only
    void rectangle(double x, double y, double width, double height);  // outline only
    // An RGB raster (8-bit, three channels in red-green-blue order) scaled into the rectangle,
    // embedded no finer than the print needs (print_resolution.h).
    void picture_rgb(const cv::Mat& rgb, double x, double y, double width, double height);
    // PNG bytes scaled into the rectangle.
    void picture_png(std::span<const std::uint8_t> png, double x, double y, double width,
                     double height);

  private:
    friend class PdfDocument;
    PdfPage(PdfDocument& doc, void* handle) : doc_(&doc), handle_(handle) {}
    void stroke_path();

    PdfDocument* doc_;
    void* handle_;
};

class PdfDocument {
  public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Appends an A4 portrait page and returns it.
    PdfPage add_page();
    // Writes the file; a PdfError when it cannot be written.
    void save(const std::filesystem::path& file);

    // Bytes that libharu holds for every open document, the pictures among them.
    static std::size_t library_bytes();

    struct ErrorState;  // what libharu's error handler recorded

  private:
    friend class PdfPage;
    // Throws when libharu reported an error since the last check (or status is not OK).
    void check(unsigned long status, const char* call);
    void* font(PdfFont font);

    std::unique_ptr<ErrorState> error_;
    void* handle_ = nullptr;
    void* fonts_[2] = {nullptr, nullptr};
};

// The text in the fonts' WinAnsi encoding: Latin-1 letters kept, anything else becomes "?".
std::string to_win_ansi(std::string_view utf8);

}  // namespace halvik

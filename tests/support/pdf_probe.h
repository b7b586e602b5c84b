#pragma once
// Reading back a written PDF with poppler's command-line tools: the words with their boxes
// (pdftotext -bbox), the page count, the embedded pictures (pdfimages -list) and a rendered
// page (pdftoppm) in page points.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "reports/pdf_document.h"

namespace halvik::testing {

struct PdfWord {
    int page = 0;  // from 1
    std::string text;
    double x = 0;         // left edge in points from the left
    double baseline = 0;  // in points from the bottom of the page, as the report placed it
};

struct PdfPicture {
    int page = 0;
    int width = 0;  // pixels
    int height = 0;
    double x_ppi = 0;  // pixels per inch as placed: width / (placed width in inches)
};

class PdfProbe {
  public:
    explicit PdfProbe(const std::filesystem::path& pdf);

    int pages() const { return pages_; }
    const std::vector<PdfWord>& words() const { return words_; }
    // The words on a page whose baseline lies at y (within a point), joined by single spaces in
    // the order of x; empty when there is none.
    std::string line_at(int page, double y) const;
    // The first word with this exact text on the page.
    std::optional<PdfWord> find(int page, const std::string& text) const;
    // The word with this exact text on the line whose baseline lies at y (within a point).
    std::optional<PdfWord> find_on_line(int page, const std::string& text, double y) const;
    // Every word with this exact text on the page.
    std::vector<PdfWord> find_all(int page, const std::string& text) const;
    std::vector<PdfPicture> pictures() const;
    // Names of the fonts the file uses (pdffonts).
    std::vector<std::string> fonts() const;

  private:
    std::filesystem::path pdf_;
    int pages_ = 0;
    std::vector<PdfWord> words_;
};

// A page rendered by pdftoppm at `dpi`, in colour; pixels are addressed in page points.
class RenderedPage {
  public:
    RenderedPage(const std::filesystem::path& pdf, int page, int dpi);
    // The colour (r, g, b) at a point given in points from the lower-left corner.
    std::array<int, 3> rgb_at(double x, double y) const;
    // Darkest grey value (0 black .. 255 white) within `radius` points of (x, y).
    int darkest_near(double x, double y, double radius) const;

  private:
    int width_ = 0;
    int height_ = 0;
    double pixels_per_point_ = 1;
    std::vector<unsigned char> rgb_;
};

// Runs a shell command and returns its standard output; fails the test when it exits non-zero.
std::string run_tool(const std::string& command);

}  // namespace halvik::testing

/*
 * Turns the output of poppler's tools into words, pictures, font names and pixels that a test can
 * compare with positions in a report. PdfProbe reads the page count and all words once, in its
 * constructor, and its searches work on that list; pictures and fonts run their tool again at each
 * call. RenderedPage keeps one page as raw RGB bytes. Positions are in points with y counted
 * upwards from the bottom, while the tools count downwards from the top, so both classes convert
 * with kA4Height and expect A4 pages.
 */
#include "support/pdf_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace halvik::testing {

namespace {

std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

std::string unescape_html(std::string text) {
    const std::array<std::pair<std::string, std::string>, 5> entities = {
        {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}}};
    for (const auto& [from, to] : entities) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// pdftotext places a word's box from the font's ascent to its descent; the descent's share of
// the box height is the same for every size of a font.
constexpr double kDescentShare = 0.207 / 0.925;

// For a box from 100 to 109.25 the height is 9.25 and the descent 2.07, so the baseline lies
// 107.18 below the top edge, which is kA4Height - 107.18 from the bottom.
double baseline_from_box(double y_min, double y_max) {
    const double height = y_max - y_min;
    const double descent = height * kDescentShare;
    return kA4Height - (y_max - descent);
}

// The number in name="..." of a pdftotext word line.
double attribute(const std::string& line, const std::string& name) {
    const auto at = line.find(name + "=\"");
    // The 2 skips the equals sign and the opening quote; stod stops at the closing one. A missing
    // attribute counts as 0.
    return at == std::string::npos ? 0.0 : std::stod(line.substr(at + name.size() + 2));
}

}  // namespace

// The output is read to its end before pclose, so a tool that prints much is never stuck on a full
// pipe. Appending by length keeps zero bytes, which the image data of pdftoppm can hold. A failure
// is reported without throwing, and the caller still gets whatever was read.
std::string run_tool(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command;
    return output;
}

PdfProbe::PdfProbe(const std::filesystem::path& pdf) : pdf_(pdf) {
    const std::string info = run_tool("pdfinfo " + quoted(pdf));
    // Without a "Pages:" line pages_ stays 0.
    if (const auto at = info.find("Pages:"); at != std::string::npos) {
        pages_ = std::stoi(info.substr(at + 6));
    }
    const std::string html = run_tool("pdftotext -bbox " + quoted(pdf) + " -");
    int page = 0;
    std::istringstream lines(html);
    for (std::string line; std::getline(lines, line);) {
        // Word lines carry no page number, so each word gets the number of page tags seen so far;
        // the first page is 1.
        if (line.find("<page ") != std::string::npos) ++page;
        if (line.find("<word ") == std::string::npos) continue;
        const auto open_end = line.find('>');
        const auto close = line.find("</word>");
        PdfWord word;
        word.page = page;
        word.x = attribute(line, "xMin");
        word.baseline = baseline_from_box(attribute(line, "yMin"), attribute(line, "yMax"));
        // Inside the text a ">" is written as an entity, so the first one on the line ends the
        // opening tag. The length leaves out both tags.
        word.text = unescape_html(line.substr(open_end + 1, close - open_end - 1));
        words_.push_back(word);
    }
}

std::string PdfProbe::line_at(int page, double y) const {
    std::vector<PdfWord> on_line;
    for (const auto& w : words_) {
        if (w.page == page && std::abs(w.baseline - y) < 1.0) on_line.push_back(w);
    }
    // words_ is in the order pdftotext printed, which need not run from left to right.
    std::sort(on_line.begin(), on_line.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.x < b.x; });
    std::string text;
    for (const auto& w : on_line) text += (text.empty() ? "" : " ") + w.text;
    return text;
}

// The text is compared with single words, and pdftotext splits at blanks, so a text containing a
// space finds nothing.
std::optional<PdfWord> PdfProbe::find(int page, const std::string& text) const {
    for (const auto& w : words_) {
        if (w.page == page && w.text == text) return w;
    }
    return std::nullopt;
}

std::optional<PdfWord> PdfProbe::find_on_line(int page, const std::string& text, double y) const {
    for (const auto& w : words_) {
        if (w.page == page && w.text == text && std::abs(w.baseline - y) < 1.0) return w;
    }
    return std::nullopt;
}

std::vector<PdfWord> PdfProbe::find_all(int page, const std::string& text) const {
    std::vector<PdfWord> found;
    for (const auto& w : words_) {
        if (w.page == page && w.text == text) found.push_back(w);
    }
    return found;
}

std::vector<PdfPicture> PdfProbe::pictures() const {
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    const std::string listing = run_tool("pdfimages -list " + quoted(pdf_));
    std::vector<PdfPicture> pictures;
    std::istringstream lines(listing);
    std::string line;
    // The first two lines are the column titles and a row of dashes.
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        PdfPicture p;
        std::string num, type, color, comp, bpc, enc, interp, object, id;
        fields >> p.page >> num >> type >> p.width >> p.height >> color >> comp >> bpc >> enc >>
            interp >> object >> id >> p.x_ppi;
        // A row that is too short, or has text where a number is expected, puts the stream in a
        // failed state and is left out.
        if (fields) pictures.push_back(p);
    }
    return pictures;
}

std::vector<std::string> PdfProbe::fonts() const {
    const std::string listing = run_tool("pdffonts " + quoted(pdf_));
    std::vector<std::string> names;
    std::istringstream lines(listing);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        if (fields >> name) names.push_back(name);
    }
    return names;
}

// First and last page are the same number, and with no output name pdftoppm writes the image to
// standard output. At 144 dpi a point is 2 pixels wide.
RenderedPage::RenderedPage(const std::filesystem::path& pdf, int page, int dpi)
    : pixels_per_point_(dpi / 72.0) {
    const std::string number = std::to_string(page);
    const std::string ppm = run_tool("pdftoppm -r " + std::to_string(dpi) + " -f " + number +
                                     " -l " + number + " " + quoted(pdf));
    std::istringstream in(ppm);
    std::string magic;
    int max_value = 0;
    in >> magic >> width_ >> height_ >> max_value;
    // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace with
    // >> here could swallow pixel bytes that look like blanks.
    in.get();
    EXPECT_EQ(magic, "P6");
    // Three bytes per pixel, rows from the top. If the tool printed nothing, the size stays 0 by 0
    // and rgb_at answers white everywhere.
    rgb_.resize(static_cast<std::size_t>(width_) * height_ * 3);
    in.read(reinterpret_cast<char*>(rgb_.data()), static_cast<std::streamsize>(rgb_.size()));
}

std::array<int, 3> RenderedPage::rgb_at(double x, double y) const {
    // At 144 dpi, the point 10 from the left and 20 below the top edge is column 20, row 40. floor
    // sends -0.5 to -1, which the range check rejects; a plain cast would make it column 0.
    const int column = static_cast<int>(std::floor(x * pixels_per_point_));
    const int row = static_cast<int>(std::floor((kA4Height - y) * pixels_per_point_));
    // Points off the page count as white, so they never darken a search near the edge.
    if (column < 0 || row < 0 || column >= width_ || row >= height_) return {255, 255, 255};
    const std::size_t at = (static_cast<std::size_t>(row) * width_ + column) * 3;
    return {rgb_[at], rgb_[at + 1], rgb_[at + 2]};
}

// Samples a square of side 2 * radius in steps of one pixel. At 144 dpi a radius of 1 gives
// offsets -1, -0.5, 0, 0.5 and 1 each way, 25 samples in all.
int RenderedPage::darkest_near(double x, double y, double radius) const {
    int darkest = 255;
    const double step = 1.0 / pixels_per_point_;
    for (double dx = -radius; dx <= radius; dx += step) {
        for (double dy = -radius; dy <= radius; dy += step) {
            const auto c = rgb_at(x + dx, y + dy);
            // Grey is the plain mean of the channels, so pure red (255, 0, 0) counts as 85.
            darkest = std::min(darkest, (c[0] + c[1] + c[2]) / 3);
        }
    }
    return darkest;
}

}  // namespace halvik::testing

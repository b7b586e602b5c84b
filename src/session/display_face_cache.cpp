/*
 * Keeps the last scaled display together with a copy of the raster behind it, and compares each
 * new raster with that copy. The differing rectangle is mapped through precomputed pixel shares to
 * the output cells it touches, and those cells are averaged again in place. This works while the
 * copy, the shares and the display belong to one geometry, so a change of geometry rebuilds all
 * three. The returned reference is to the cache's own image, which a later call may alter.
 */
#include "session/display_face_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "session/general_match.h"

namespace halvik {
namespace {

// Beyond this share of the display changed, one whole scaling is cheaper than the parts.
constexpr double kWholeShare = 0.25;

// Per output pixel of n_out, the input pixels of n_in it averages and their shares: output o
// covers [o * s, (o + 1) * s) with s = n_in / n_out, as the area scaling does.
std::vector<std::vector<DisplayFaceCache::Tap>> area_taps(int n_in, int n_out) {
    // For 5 input pixels and 2 outputs s is 2.5: output 0 takes pixels 0 and 1 at 0.4 and pixel 2
    // at 0.2, output 1 takes pixel 2 at 0.2 and pixels 3 and 4 at 0.4. The shares of a cell sum to
    // 1 up to rounding.
    std::vector<std::vector<DisplayFaceCache::Tap>> taps(static_cast<std::size_t>(n_out));
    const double s = static_cast<double>(n_in) / n_out;
    for (int o = 0; o < n_out; ++o) {
        const double from = o * s;
        const double to = std::min<double>(n_in, from + s);
        const double cell = to - from;
        auto& list = taps[static_cast<std::size_t>(o)];
        for (int i = static_cast<int>(std::floor(from)); i < to && i < n_in; ++i) {
            const double overlap = std::min<double>(i + 1, to) - std::max<double>(i, from);
            // Drops slivers that come from floating-point error at a cell border.
            if (overlap > 1e-9) list.push_back({i, overlap / cell});
        }
    }
    return taps;
}

// The output range [first, last) whose cells meet the input range [from, to).
std::pair<int, int> cells_meeting(const std::vector<std::vector<DisplayFaceCache::Tap>>& taps,
                                  int from, int to) {
    int first = static_cast<int>(taps.size());
    int last = 0;
    for (int o = 0; o < static_cast<int>(taps.size()); ++o) {
        const auto& list = taps[static_cast<std::size_t>(o)];
        // The taps are in ascending order, so the first and last index bound the cell. An input
        // pixel split between two cells selects both.
        if (list.empty() || list.back().index < from || list.front().index >= to) continue;
        first = std::min(first, o);
        last = o + 1;
    }
    return {first, last};
}

}  // namespace

cv::Rect changed_area(const cv::Mat& a, const cv::Mat& b) {
    const std::size_t row_bytes = a.cols * a.elemSize();
    const std::size_t pixel = a.elemSize();
    int top = -1, bottom = -1;
    std::size_t left = row_bytes, right = 0;
    for (int y = 0; y < a.rows; ++y) {
        const auto* p = a.ptr<std::uint8_t>(y);
        const auto* q = b.ptr<std::uint8_t>(y);
        // Besides being quick, this guarantees a differing byte in the row, which is what stops
        // the two unbounded scans below.
        if (std::memcmp(p, q, row_bytes) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        std::size_t first = 0;
        while (p[first] == q[first]) ++first;
        std::size_t last = row_bytes - 1;
        while (p[last] == q[last]) --last;
        // Byte offsets become whole pixels: with 3 bytes per pixel, differences from byte 7 to
        // byte 10 give columns 2 up to but excluding 4.
        left = std::min(left, first / pixel);
        right = std::max(right, last / pixel + 1);
    }
    if (top < 0) return {};
    return {static_cast<int>(left), top, static_cast<int>(right - left), bottom - top + 1};
}

void DisplayFaceCache::scale_whole(const cv::Mat& picture, const cv::Rect& wanted, int side) {
    shown_ = display_square(picture, wanted, side);
    // Must be a deep copy: assigning a cv::Mat shares its pixels, so drawing into the picture
    // later would change both and no difference would be found.
    source_ = picture.clone();
    ++whole_scalings_;
}

const cv::Mat& DisplayFaceCache::show(const cv::Mat& picture, const cv::Rect& wanted, int side) {
    const DisplayGeometry placed = square_geometry(picture, wanted, side);
    Geometry geometry{picture.size(), picture.type(), std::max(1, side), placed.inside,
                      placed.target};
    // Only a reduction keeps its parts: an enlargement interpolates, and is quick anyway.
    if (placed.inside.width <= placed.target.width || placed.target.area() == 0) {
        shown_ = display_square(picture, wanted, side);
        // Forgetting the copy and geometry makes the next reduction start with a whole scaling,
        // not with parts of an outdated one.
        source_.release();
        geometry_ = {};
        ++whole_scalings_;
        return shown_;
    }
    // Past this test the picture has the size and type of the copy, as changed_area and the
    // partial copies require.
    if (source_.empty() || !(geometry == geometry_)) {
        geometry_ = geometry;
        scale_whole(picture, wanted, side);
        columns_ = area_taps(placed.inside.width, placed.target.width);
        rows_ = area_taps(placed.inside.height, placed.target.height);
        return shown_;
    }
    const cv::Rect changed = changed_area(picture, source_);
    const cv::Rect seen = changed & placed.inside;
    if (seen.area() == 0) {
        // Changes outside the visible square still go into the copy; otherwise they would stretch
        // the changed rectangle of later calls.
        if (changed.area() > 0) picture(changed).copyTo(source_(changed));
        return shown_;
    }
    const cv::Rect& inside = placed.inside;
    // Taps count from the corner of the visible part, hence the subtraction.
    const auto [x0, x1] = cells_meeting(columns_, seen.x - inside.x, seen.br().x - inside.x);
    const auto [y0, y1] = cells_meeting(rows_, seen.y - inside.y, seen.br().y - inside.y);
    // The bounding rectangle counts, so two small marks far apart can exceed the share. For an 800
    // by 800 target the limit is 160000 cells: 400 by 400 is still done in part.
    if (static_cast<double>(x1 - x0) * (y1 - y0) > kWholeShare * placed.target.area()) {
        scale_whole(picture, wanted, side);
        return shown_;
    }
    // Must precede scale_part, which reads its pixels from the copy.
    picture(changed).copyTo(source_(changed));
    scale_part(x0, x1, y0, y1);
    return shown_;
}

// Overwrites the given cells and leaves the rest of the display untouched. It reads and writes
// bytes, so it relies on 8-bit channels and on a display with as many channels as the raster.
void DisplayFaceCache::scale_part(int x0, int x1, int y0, int y1) {
    const cv::Rect& inside = geometry_.inside;
    const cv::Rect& target = geometry_.target;
    const int channels = source_.channels();
    std::vector<double> sum(static_cast<std::size_t>(channels));
    for (int oy = y0; oy < y1; ++oy) {
        auto* out = shown_.ptr<std::uint8_t>(target.y + oy) + (target.x + x0) * channels;
        for (int ox = x0; ox < x1; ++ox) {
            std::fill(sum.begin(), sum.end(), 0.0);
            for (const Tap& ty : rows_[static_cast<std::size_t>(oy)]) {
                const auto* row = source_.ptr<std::uint8_t>(inside.y + ty.index);
                for (const Tap& tx : columns_[static_cast<std::size_t>(ox)]) {
                    const auto* p = row + (inside.x + tx.index) * channels;
                    // Area shares multiply: 0.4 of the height and 0.2 of the width make 0.08 of
                    // the cell.
                    const double w = ty.weight * tx.weight;
                    for (int c = 0; c < channels; ++c) sum[static_cast<std::size_t>(c)] += w * p[c];
                }
            }
            for (int c = 0; c < channels; ++c) {
                // Rounds to nearest instead of truncating, and the clamp keeps the cast within a
                // byte.
                const long v = std::lrint(sum[static_cast<std::size_t>(c)]);
                *out++ = static_cast<std::uint8_t>(std::clamp(v, 0L, 255L));
            }
        }
    }
}

}  // namespace halvik

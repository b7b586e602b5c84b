/*
 * Draws one tile per lane on a dark board and sizes the type so that the tiles fill the window.
 * refresh() pulls the lanes and current matches from the engine and the shots from the store,
 * makes tiles for lanes it has not met, and writes the texts. arrange() then places the tiles and
 * apply_fonts() sizes their text; a resize repeats these two without reading the data again. Both
 * work out the grid with best_grid() from the same size and tile count, so the placing and the
 * type size agree.
 */
#include "ui/hall_screen.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "range_control/range_engine.h"
#include "range_control/result_store.h"
#include "session/score_rules.h"

namespace halvik::range {
namespace {

// A tile is twelve text sizes high (seven lines, the latest shot counting three, with their
// line spacing, and the margins and spacing, which grow with the text) and twenty wide (the
// row of earlier shots is the widest line).
constexpr int kTileLines = 12;
constexpr int kTileCharacters = 20;
constexpr int kLatestScale = 3;

// Both counts must be at least 1, since pixels_for() divides by them.
struct Grid {
    int columns = 1;
    int rows = 1;
};

// The largest text size at which the grid fits both ways. On a 1920 x 1080 screen a grid of 2
// columns and 2 rows gives min(1080 / 24, 1920 / 40) = min(45, 48) = 45. The division rounds down,
// so a very small window can give 0.
int pixels_for(QSize screen, Grid grid) {
    return std::min(screen.height() / (kTileLines * grid.rows),
                    screen.width() / (kTileCharacters * grid.columns));
}

// The grid that gives the lanes the largest type.
Grid best_grid(QSize screen, int lanes) {
    // Tries each column count from one to the number of lanes. For 6 lanes on 1920 x 1080, one to
    // six columns give 15, 30, 32, 24, 19 and 16 pixels, so 3 columns by 2 rows wins. No lanes
    // counts as one lane.
    Grid best;
    int best_pixels = -1;
    for (int columns = 1; columns <= std::max(1, lanes); ++columns) {
        // Rows are rounded up so that a part-filled last row still gets its place: 5 lanes in 2
        // columns need (5 + 1) / 2 = 3 rows.
        const Grid grid{columns, (std::max(1, lanes) + columns - 1) / columns};
        const int pixels = pixels_for(screen, grid);
        // Strictly greater, so on a tie the grid with fewer columns stays. Starting from -1 lets
        // even a size of 0 be taken.
        if (pixels > best_pixels) {
            best = grid;
            best_pixels = pixels;
        }
    }
    return best;
}

QFont font_of(int pixels, bool bold = false) {
    QFont font;
    // Qt wants a pixel size above zero, and pixels_for() can return 0.
    font.setPixelSize(std::max(1, pixels));
    font.setBold(bold);
    return font;
}

// The label's font shrunk until its text fits the width it has (a long name).
void fit_width(QLabel* label, int pixels, int width) {
    // Starts from the full size each time, not from the label's present size, so a text that was
    // shrunk grows back when a shorter one replaces it. Only the bold setting is kept.
    QFont font = font_of(pixels, label->font().bold());
    // Stops at 6 pixels even if the text is still too wide; a starting size of 6 or less is not
    // shrunk at all.
    while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(label->text()) > width) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    label->setFont(font);
}

}  // namespace

QScreen* HallScreen::choose_screen(QScreen* officer_screen) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != officer_screen) return screen;
    }
    return officer_screen != nullptr ? officer_screen : QGuiApplication::primaryScreen();
}

int HallScreen::text_pixels(QSize board, int lanes) {
    return pixels_for(board, best_grid(board, lanes));
}

// The engine and the store are held by reference and must outlive the window. The refresh at the
// end gives the board its tiles before it is first shown.
HallScreen::HallScreen(RangeEngine& engine, ResultStore& store, QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(engine), store_(store) {
    setWindowTitle("Halvik Range: hall screen");
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    setPalette(dark);
    setAutoFillBackground(true);
    // The selectors #latest and #tile match the object names set in make_tile(); renaming one side
    // alone loses the colour or the border.
    setStyleSheet(
        "QLabel { color: white; }"
        " QLabel#latest { color: #ffd84a; }"
        " QFrame#tile { border: 2px solid #444; border-radius: 8px; }");
    grid_ = new QGridLayout(this);
    refresh();
}

void HallScreen::show_on(QScreen* screen) {
    if (screen != nullptr) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    showFullScreen();
}

// The frame is made without a parent. It becomes a child of the window when arrange() adds it to
// the grid, which refresh() does in the same call.
HallScreen::Tile HallScreen::make_tile(int lane) {
    Tile tile;
    auto* frame = new QFrame;
    frame->setObjectName("tile");
    tile.frame = frame;
    auto* layout = new QVBoxLayout(frame);
    auto* top = new QHBoxLayout;
    tile.lane = new QLabel("Lane " + QString::number(lane));
    tile.shooter = new QLabel;
    top->addWidget(tile.lane);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(tile.shooter);
    tile.latest = new QLabel;
    tile.latest->setObjectName("latest");
    tile.latest->setAlignment(Qt::AlignCenter);
    // The stretch gives the spare height of the tile to the latest shot.
    layout->addWidget(tile.latest, 1);
    tile.earlier = new QLabel;
    tile.earlier->setAlignment(Qt::AlignCenter);
    layout->addWidget(tile.earlier);
    tile.total = new QLabel;
    tile.total->setAlignment(Qt::AlignRight);
    layout->addWidget(tile.total);
    return tile;
}

// Lanes only gain tiles here: one that leaves the engine's rows keeps its tile and its last texts.
// A lane without a current match shows dashes and no total.
void HallScreen::refresh() {
    bool new_lanes = false;
    for (const auto& entry : engine_.lanes().rows()) {
        const int lane = entry.first;
        if (!tiles_.contains(lane)) {
            tiles_[lane] = make_tile(lane);
            new_lanes = true;
        }
        Tile& tile = tiles_[lane];
        QString shooter = "-";
        QString latest = "-";
        QStringList earlier;
        QString total;
        if (const auto match = engine_.book().current_match(lane)) {
            const MatchRecord* m = engine_.book().match(*match);
            shooter = QString::fromStdString(m->entry.shooter);
            const std::vector<StoredShot> shots = store_.shots(*match);
            double sum = 0;
            // The total is built again from all stored shots on each refresh, so no running sum
            // has to be kept in step with the store.
            for (const StoredShot& s : shots) sum = add_to_total(sum, s.counted, m->entry.decimals);
            if (!shots.empty()) latest = QString::fromStdString(shots.back().score_text);
            const auto count = static_cast<int>(shots.size());
            // The latest shot is left out, as it has its own label. With 8 shots, i runs from
            // max(0, 8 - 1 - 5) = 2 to 6, and index 7 is the latest; with one shot or none the
            // loop does not run.
            for (int i = std::max(0, count - 1 - kEarlierShots); i < count - 1; ++i) {
                earlier << QString::fromStdString(shots[static_cast<std::size_t>(i)].score_text);
            }
            total = "Total " + QString::fromStdString(counted_score_text(sum, m->entry.decimals)) +
                    "  (" + QString::number(count) + "/" + QString::number(m->entry.shots) + ")";
        }
        tile.shooter->setText(shooter);
        tile.latest->setText(latest);
        tile.earlier->setText(earlier.isEmpty() ? QString(" ") : earlier.join("  "));
        tile.total->setText(total.isEmpty() ? QString(" ") : total);
    }
    if (new_lanes) arrange();
    // Needed even without new lanes, because the texts may have become longer or shorter.
    apply_fonts();
}

// Fills the grid row by row in ascending lane order, which is the order of the map. With 3
// columns, place 4 goes to row 1, column 1, counted from zero. Each frame is taken out first so
// that it does not hold its old cell as well.
void HallScreen::arrange() {
    const Grid grid = best_grid(size(), static_cast<int>(tiles_.size()));
    int place = 0;
    for (auto& [lane, tile] : tiles_) {
        grid_->removeWidget(tile.frame);
        grid_->addWidget(tile.frame, place / grid.columns, place % grid.columns);
        ++place;
    }
}

void HallScreen::apply_fonts() {
    // Without tiles there is no first frame to read the margins from.
    if (tiles_.empty()) return;
    const Grid grid = best_grid(size(), static_cast<int>(tiles_.size()));
    const int pixels = pixels_for(size(), grid);
    // What a tile's text may use of its width: its share of the board less the margins and
    // the frame's border.
    const QMargins board = grid_->contentsMargins();
    const QMargins inside = tiles_.begin()->second.frame->layout()->contentsMargins();
    // For example, a width of 1920 with 3 columns, board margins of 10 and spacing of 10 gives
    // (1920 - 20 - 20) / 3 = 626 per tile; inner margins of 10 then leave 626 - 20 - 6 = 600 for
    // text.
    const int share =
        (width() - board.left() - board.right() - grid_->horizontalSpacing() * (grid.columns - 1)) /
        grid.columns;
    const int text_width = share - inside.left() - inside.right() - 6;
    for (auto& [lane, tile] : tiles_) {
        tile.lane->setFont(font_of(pixels, true));
        fit_width(tile.shooter, pixels, text_width);
        fit_width(tile.latest, pixels * kLatestScale, text_width);
        fit_width(tile.earlier, pixels, text_width);
        fit_width(tile.total, pixels, text_width);
    }
    grid_->activate();  // placed for the new sizes at once, not on the next event
}

void HallScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The best grid depends on the shape of the window, so a resize can change the number of columns
// as well as the type size.
void HallScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
    apply_fonts();
}

}  // namespace halvik::range

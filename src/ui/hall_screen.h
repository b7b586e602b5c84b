#pragma once
// The hall screen: a full-screen board for a second monitor that the spectators read from a
// distance. One tile per lane: the lane, the shooter, the latest shot large, the few shots
// before it and the total. The type grows with the screen's height and shrinks only as far as
// the rows of tiles need to fit.

#include <QSize>
#include <QWidget>
#include <map>
#include <vector>

class QGridLayout;
class QLabel;
class QScreen;

namespace halvik::range {

class RangeEngine;
class ResultStore;

class HallScreen : public QWidget {
    Q_OBJECT
  public:
    // How many shots before the latest one a tile lists.
    static constexpr int kEarlierShots = 5;

    // The parts of one lane's tile, for the tests.
    struct Tile {
        QWidget* frame = nullptr;
        QLabel* lane = nullptr;
        QLabel* shooter = nullptr;
        QLabel* latest = nullptr;
        QLabel* earlier = nullptr;
        QLabel* total = nullptr;
    };

    // The monitor for the board: the first one that is not the officer's, else the officer's.
    static QScreen* choose_screen(QScreen* officer_screen);
    // The text size in pixels of a board of this size with this many lanes: the smaller of
    // height / (12 x tile rows) and width / (20 x tile columns), in the grid of tiles that makes
    // it largest. The latest shot is three times as large.
    static int text_pixels(QSize board, int lanes);

    HallScreen(RangeEngine& engine, ResultStore& store, QWidget* parent = nullptr);

    // Full screen on the chosen monitor.
    void show_on(QScreen* screen);
    // Reads the engine again: new lanes get a tile, every tile its latest shots.
    void refresh();

    const std::map<int, Tile>& tiles() const { return tiles_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    Tile make_tile(int lane);
    void arrange();
    void apply_fonts();

    RangeEngine& engine_;
    ResultStore& store_;
    QGridLayout* grid_ = nullptr;
    std::map<int, Tile> tiles_;  // lane -> its tile
};

}  // namespace halvik::range

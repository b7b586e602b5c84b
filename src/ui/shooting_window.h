#pragma once
// The Qt view of the shooting window: it lays out and draws what its `general_match` decides,
// and hands keys and buttons to it.

#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "session/general_match.h"
#include "session/shooting_view.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace halvik {

class ShootingWindow : public QWidget, public ShootingView {
    Q_OBJECT
  public:
    explicit ShootingWindow(QWidget* parent = nullptr);
    ~ShootingWindow() override;

    // The logic that drew the window as it opened; the window owns it from here on.
    void adopt(std::unique_ptr<general_match> logic);

    general_match& logic() { return *logic_; }

    // --- ShootingView ---
    ScreenSize available_screen() const override;
    void build(const WindowSetup& setup) override;
    void show_face(const cv::Mat& rgb) override;
    void set_text(Element element, const std::string& text) override;
    void set_visible(Element element, bool visible) override;
    void set_status(const std::string& text, const Colour& colour) override;
    void set_status_text(const std::string& text) override;
    void set_status_colour(const Colour& colour) override;
    void set_alert(Element element, bool alert) override;
    void highlight_cell(int row, int column, bool highlighted) override;
    void add_cell(const ScoreCell& cell) override;
    void clear_cells() override;
    std::optional<int> choose_timer_program(int current) override;
    void hide_window() override { hide(); }
    void destroy() override;

    // For tests and screenshots.
    QWidget* element(Element element) const;
    QLabel* status_label() const { return status_; }
    QLabel* face_label() const { return face_; }
    const std::vector<QLabel*>& cells() const { return cells_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QLabel* label(Element element, QWidget* parent, int point_size, bool bold = false);
    QPushButton* button(Element element, Button action, QWidget* parent, int point_size);
    void place_overlays();
    // The coach's parts (coach_overlays.cpp): statistics panel, replay, direction.
    void build_coach_view(QWidget* board);
    void anchor_coach(Element element, QWidget& widget);
    // Places an overlay of the face at its spot (corner, top centre, centre) for its size.
    void anchor(Element element);
    void show_status_colour();
    // Deletes the cells of the rows above the newest kScoreboardRows.
    void drop_old_rows();

    WindowSetup setup_;
    std::map<Element, QWidget*> elements_;
    QLabel* face_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* target_buttons_ = nullptr;
    QGridLayout* scoreboard_ = nullptr;
    std::vector<QLabel*> cells_;  // the scoreboard's labels, with their rows below
    std::vector<int> cell_rows_;
    int newest_row_ = -1;
    std::string status_colour_ = "green";
    std::unique_ptr<general_match> logic_;
};

// A new shooting window and its logic with the given match part: the logic lays the window out
// as it opens, then the window keeps it.
ShootingWindow* open_shooting_view(ShootingContext context, WindowMatchPartFactory match_part);

}  // namespace halvik

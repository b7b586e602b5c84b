#pragma once
// What the shooting window's logic (`general_match`) asks of its view: the Qt window in the
// app, a recording fake in tests. The logic decides every text, every visibility and the face
// raster; the view only lays them out.

#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "core/views.h"

namespace halvik {

// Every label, button and sign the logic shows, hides or writes.
enum class Element {
    // header
    ShooterName,
    ClubName,
    Event,
    Date,
    // over the face
    LatestScore,
    ShotCounter,  // font size 40, outside debug mode
    Accuracy,     // font size 30, debug mode only, same place as the shot counter
    SighterMark,
    ZoomOut,
    ZoomIn,
    Feed,           // "FEED", debug mode only
    TargetButtons,  // the group of target buttons at the bottom right
    SightersButton,
    CenterGroupButton,
    ConnectionLost,
    CalibratingSign,
    // signs at the top centre of the face
    LateShotSign,
    ShotsDoneSign,
    ShotsRemovedSign,
    DebugModeSign,
    ShooterMessage,  // shows the latest shooter message
    // control area and boxes
    QuitButton,
    ResetButton,
    ReportButton,
    Total,
    InnerTens,
    Time,
    TimeTitle,  // "TIME" over the time, "TIME LEFT" while a standalone match counts down
    // match phase elements
    StartSightersButton,   // big, centre
    AddShotButton,         // control area, column 1
    EndSightersButton,     // among the target buttons
    StartMatchButton,      // big, centre
    MatchEndedSign,        // big, centre
    CommandSign,           // big "STOP", centre
    ShooterCommandButton,  // control area, column 3, red
    ChangeoverButton,      // among the target buttons
    // timer row and the load countdown
    SelectProgramButton,
    SetLoadTimeButton,
    TimerStartButton,
    TimerStopButton,
    TimerDescription,
    Countdown,  // big red number in the centre of the face
    // the coach's view
    Discipline,       // the discipline's name in the header
    ShotDirection,    // "at 2 o'clock" under the latest score
    StatisticsPanel,  // the group statistics (key "G")
    ReplayButtons,    // first, back, forward, live
    ReplaySign,       // "REPLAY 3 / 12"
};

// What pressing a button asks the logic to do.
enum class Button {
    Quit,
    Reset,
    Report,
    Feed,
    ZoomOut,
    ZoomIn,
    Sighters,
    CenterGroup,
    StartSighters,
    AddShot,
    EndSighters,
    StartMatch,
    ShooterCommand,
    Changeover,
    SelectProgram,
    SetLoadTime,
    TimerStart,
    TimerStop,
    ReplayFirst,
    ReplayBack,
    ReplayForward,
    ReplayLive,
};

enum class CellKind {
    Score,         // ridge border, width 4
    StringNumber,  // flat "%d:" in column 0
    StringSum,     // bold, groove border, column 11
};

struct ScoreCell {
    CellKind kind = CellKind::Score;
    int row = 0;
    int column = 0;
    std::string text;
    bool line = false;  // a line shot: the cell carries a small sign
    bool operator==(const ScoreCell&) const = default;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// Size, fonts and the parts that exist, fixed when the window opens.
struct WindowSetup {
    int width = 0;
    int height = 0;
    std::string title = "Match";
    int scoreboard_fontsize = 10;
    int button_fontsize = 10;
    bool timer_row = false;  // the setting `timer`
};

class ShootingView {
  public:
    virtual ~ShootingView() = default;

    // The screen area a window may take (without task bars).
    virtual ScreenSize available_screen() const = 0;
    // Builds the window once, before any other call.
    virtual void build(const WindowSetup& setup) = 0;

    // The face as displayed: an RGB raster, already cropped and scaled to its square.
    virtual void show_face(const cv::Mat& rgb) = 0;
    virtual void set_text(Element element, const std::string& text) = 0;
    virtual void set_visible(Element element, bool visible) = 0;
    virtual void set_status(const std::string& text, const Colour& colour) = 0;
    virtual void set_status_text(const std::string& text) = 0;
    virtual void set_status_colour(const Colour& colour) = 0;
    // Shows an element in its warning colour (red) or in its own colours again.
    virtual void set_alert(Element element, bool alert) {
        (void)element;
        (void)alert;
    }
    // Marks the score cell at that place of the scoreboard (replay), or clears the mark.
    virtual void highlight_cell(int row, int column, bool highlighted) {
        (void)row;
        (void)column;
        (void)highlighted;
    }

    virtual void add_cell(const ScoreCell& cell) = 0;
    // Destroys every cell (the scoreboard is replaced by an empty one).
    virtual void clear_cells() = 0;

    // The timer program dialog; the chosen line of the timer program table, or none.
    virtual std::optional<int> choose_timer_program(int current) = 0;

    // Takes the window off the screen; it is destroyed later.
    virtual void hide_window() = 0;
    // Closes the window; it is destroyed once control returns to the event loop, so the
    // caller may go on using the logic until it returns.
    virtual void destroy() = 0;
};

}  // namespace halvik

#pragma once
// Opening a practice: the settings and fields each discipline changes before its shooting
// window opens. The windows themselves open through PracticeWindowOpener.

#include <string_view>

namespace halvik {

class MainWindow;

// The desktop implements this: hiding the main window and creating the shooting window (which
// creates its session).
class PracticeWindowOpener {
  public:
    virtual ~PracticeWindowOpener() = default;
    virtual void hide_main_window() = 0;
    virtual void open_shooting_window() = 0;
    // The shooting window failed to open: the main window comes back.
    virtual void show_main_window() = 0;
};

// Sets `is_practise` and opens the discipline of the setting `practise_discipline`; an
// identifier without an opening operation opens nothing (returns false).
bool open_practise(MainWindow& mainwindow, PracticeWindowOpener& opener);
// The opening operation of one identifier, from the catalogue row; false when it has none.
bool open_practise_discipline(std::string_view identifier, MainWindow& mainwindow,
                              PracticeWindowOpener& opener);

// One operation per practice discipline.
void open_practise_pistol(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_airrifle(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_ilmaluodikko(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_50m_rifle(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_NRA_A_23(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_NRA_B_2(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_10m_moving(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_NRA_A_17(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_hunting_rifle_50m(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_bench_rest_50m(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_slovak_junior(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_DAN_M96(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_DAN_M84(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_NSRA_25(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_NSRA_50(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_50m_pistol(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_CFP(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_rapid_SP(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_rapid_CFP(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_50m_moving(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_moving_target_50m_moose(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_hunting_rifle_100m(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_biathlon(MainWindow& mainwindow, PracticeWindowOpener& opener);
void open_practise_debug(MainWindow& mainwindow, PracticeWindowOpener& opener);

}  // namespace halvik

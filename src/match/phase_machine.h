#pragma once
// The match-phase part of the poll tick: the start of a range-master match, the range master's
// phase commands, the changeover sighters, the phase clocks with their time limits and the load
// countdown. A command that does not apply in the current phase stays in the slot.

#include "target_link/tick_hooks.h"

namespace halvik {

class Clock;
class MainWindow;
class StationShell;

class PhaseMachine : public MatchPhases {
  public:
    PhaseMachine(MainWindow& mainwindow, StationShell& shell, Clock& clock)
        : mainwindow_(mainwindow), shell_(shell), clock_(clock) {}

    void run_phases() override;

  private:
    MainWindow& mainwindow_;
    StationShell& shell_;
    Clock& clock_;
};

}  // namespace halvik

#pragma once
// The match settings dialog: shooter and club names and the match programs of the target's
// firmware family; "START MATCH" opens the standalone match.

#include <QWidget>
#include <vector>

#include "match/programs.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace halvik {

class MainWindow;
class StationShell;

class Match_settings : public QWidget {
    Q_OBJECT
  public:
    // Deletes itself when closed.
    Match_settings(MainWindow& mainwindow, StationShell& shell, QWidget* parent = nullptr);

    QLineEdit* name_field() const { return name_; }
    QLineEdit* club_field() const { return club_; }
    QListWidget* event_list() const { return events_; }
    QPushButton* start_button() const { return start_; }

  private:
    void select(int row);
    void start_match();

    MainWindow& mainwindow_;
    StationShell& shell_;
    std::vector<MatchProgram> programs_;
    QLineEdit* name_;
    QLineEdit* club_;
    QListWidget* events_;
    QPushButton* start_;
};

}  // namespace halvik

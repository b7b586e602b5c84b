#pragma once
// The practice settings dialog: name, club and a discipline from the list of the connected
// target's firmware family; "START" opens the practice.

#include <QWidget>
#include <vector>

#include "session/discipline_catalogue.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace halvik {

class MainWindow;
class PracticeWindowOpener;

class Practise_settings : public QWidget {
    Q_OBJECT
  public:
    Practise_settings(MainWindow& mainwindow, PracticeWindowOpener& opener,
                      QWidget* parent = nullptr);

    // A list line chosen: its identifier becomes `practise_discipline` (a line without one
    // changes nothing).
    void on_discipline_select(int row);
    // "START": name and club stored, the practice opened, the dialog closed.
    void close_dialog();

    QLineEdit* name_field() const { return name_; }
    QLineEdit* club_field() const { return club_; }
    QListWidget* list() const { return list_; }
    QPushButton* start_button() const { return start_; }
    const std::vector<PracticeListLine>& lines() const { return lines_; }

  private:
    MainWindow& mainwindow_;
    PracticeWindowOpener& opener_;
    std::vector<PracticeListLine> lines_;
    QLineEdit* name_ = nullptr;
    QLineEdit* club_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* start_ = nullptr;
};

}  // namespace halvik

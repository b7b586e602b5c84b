/*
 * Shows the names and the disciplines offered for the target's firmware and factory mode, then
 * opens a practice from what was entered. A selected discipline goes into the main window's
 * settings at once, while the names follow only when "START" runs close_dialog(). That method
 * stores, hides, opens the practice and finally schedules the deletion of the dialog.
 */
#include "ui/practise_settings_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/console.h"
#include "core/main_window.h"
#include "session/practice_opening.h"
#include "station/entry_guard.h"
#include "ui/station_font.h"

namespace halvik {

Practise_settings::Practise_settings(MainWindow& mainwindow, PracticeWindowOpener& opener,
                                     QWidget* parent)
    : QWidget(parent),
      mainwindow_(mainwindow),
      opener_(opener),
      lines_(practice_list(mainwindow.target.fw_version, mainwindow.settings.factory_mode)) {
    setWindowTitle("Practise settings");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setGeometry(10, 1, 1000, 680);

    auto* grid = new QGridLayout(this);
    auto label = [this](const char* text) {
        auto* l = new QLabel(text, this);
        l->setFont(helvetica(16));
        return l;
    };
    auto entry = [this](const std::string& text) {
        auto* e = new QLineEdit(QString::fromStdString(text), this);
        e->setFont(helvetica(16));
        // Room for about 40 digits in the enlarged font, so the font has to be set before the
        // width is measured.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance('0') * 40);
        return e;
    };
    grid->addWidget(label("Name:"), 0, 0);
    name_ = entry(mainwindow.settings.shooter_name);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(label("Club:"), 1, 0);
    club_ = entry(mainwindow.settings.club_name);
    grid->addWidget(club_, 1, 1);
    grid->addWidget(label("Discipline:"), 2, 0, Qt::AlignTop);
    list_ = new QListWidget(this);
    list_->setFont(helvetica(16));
    list_->setMinimumWidth(list_->fontMetrics().horizontalAdvance('0') * 50);
    // One item is added for each entry of lines_, in order, so on_discipline_select() can use the
    // row as an index. Sorting or filtering the widget would break that link.
    for (const auto& line : lines_) {
        list_->addItem(QString::fromStdString(line.text));
    }
    // No line is preselected: "START" alone keeps the discipline already set.
    list_->setCurrentRow(-1);
    grid->addWidget(list_, 2, 1);
    // A selected line is the choice: the keyboard focus alone makes the first line current
    // without selecting it, and must not write its discipline.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = list_->selectedItems();
        if (!selected.isEmpty()) on_discipline_select(list_->row(selected.front()));
    });

    start_ = new QPushButton("START", this);
    start_->setFont(helvetica(30));
    start_->setMinimumWidth(start_->fontMetrics().horizontalAdvance('0') * 20);
    start_->setStyleSheet("background-color: red;");
    grid->addWidget(start_, 3, 1, Qt::AlignLeft);
    connect(start_, &QPushButton::clicked, this, &Practise_settings::close_dialog);
}

void Practise_settings::on_discipline_select(int row) {
    // The negative test comes first because the cast would turn -1 into a very large number.
    if (row < 0 || static_cast<std::size_t>(row) >= lines_.size()) return;
    const std::string& identifier = lines_[static_cast<std::size_t>(row)].identifier;
    if (!identifier.empty()) {
        mainwindow_.settings.practise_discipline = identifier;
    }
}

void Practise_settings::close_dialog() {
    // The settings are filled before open_practise(), which receives the main window that holds
    // them.
    mainwindow_.settings.shooter_name = name_->text().toStdString();
    mainwindow_.settings.club_name = club_->text().toStdString();
    // Out of sight first: it stays on top, and the shooting window may ask something at once.
    hide();
    // This runs as a slot, and a Qt event loop does not expect exceptions to pass through it. A
    // failure goes to the console with its details and, if there is a view, to the message line of
    // the main window.
    try {
        open_practise(mainwindow_, opener_);
    } catch (const std::exception& e) {
        console::line(std::string("Practice failed to open: ") + e.what());
        if (mainwindow_.view != nullptr) {
            mainwindow_.view->main_window_message(failure_words("Practice", e));
        }
    }
    // Reached after success and after a caught failure alike. Deletion waits for the event loop
    // because the call comes from the clicked signal of start_, a child that must outlive its own
    // signal.
    deleteLater();
}

}  // namespace halvik

/*
 * Collects the shooter and club names and a match program, writes them into the main window's
 * settings and opens the match through the shell. The two kinds of input are stored at different
 * times: a program is applied as soon as its line is selected, the names only on "START MATCH".
 * Closing the window without starting therefore keeps the program chosen but drops edits to the
 * names.
 */
#include "ui/match_settings_dialog.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/main_window.h"
#include "session/station_shell.h"

namespace halvik {
namespace {

constexpr int kVisibleLines = 13;

}  // namespace

Match_settings::Match_settings(MainWindow& mainwindow, StationShell& shell, QWidget* parent)
    : QWidget(parent, Qt::Window),
      mainwindow_(mainwindow),
      shell_(shell),
      programs_(match_programs(mainwindow.target.fw_version)),
      name_(new QLineEdit(this)),
      club_(new QLineEdit(this)),
      events_(new QListWidget(this)),
      start_(new QPushButton("START MATCH", this)) {
    // close() at the end of start_match() also deletes the dialog, so it has to be created with
    // new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Match settings");
    setGeometry(50, 50, 900, 500);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    for (QLineEdit* field : {name_, club_}) {
        QFont font = field->font();
        font.setPointSize(16);
        field->setFont(font);
        field->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QString(40, 'n')));
    }
    name_->setText(QString::fromStdString(mainwindow.settings.shooter_name));
    club_->setText(QString::fromStdString(mainwindow.settings.club_name));

    // Lines are added in the order of programs_, so a row number is also the index that select()
    // uses.
    for (const MatchProgram& program : programs_) {
        events_->addItem(QString::fromStdString(program.text));
    }
    events_->setMinimumHeight(events_->fontMetrics().height() * kVisibleLines);
    // A selected line is the choice: the keyboard focus alone makes the first line current
    // without selecting it, and must not write its program.
    connect(events_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = events_->selectedItems();
        if (!selected.isEmpty()) select(events_->row(selected.front()));
    });

    QFont start_font = start_->font();
    start_font.setPointSize(30);
    start_->setFont(start_font);
    start_->setStyleSheet("background-color: red;");
    connect(start_, &QPushButton::clicked, this, [this] { start_match(); });

    auto* form = new QFormLayout;
    form->addRow("Name:", name_);
    form->addRow("Club:", club_);
    form->addRow("Event:", events_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(start_);
}

void Match_settings::select(int row) {
    // The sign is tested before the cast, since -1 as std::size_t would be a huge index.
    if (row < 0 || row >= static_cast<int>(programs_.size())) return;
    apply_match_program(programs_[static_cast<std::size_t>(row)], mainwindow_.settings);
}

void Match_settings::start_match() {
    // The names go into the settings before open_match(), so that the match opens with them
    // already stored.
    mainwindow_.settings.shooter_name = name_->text().toStdString();
    mainwindow_.settings.club_name = club_->text().toStdString();
    shell_.open_match();
    close();
}

}  // namespace halvik

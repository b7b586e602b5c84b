/*
 * Shows the timer programs in a list and hands back the line picked. The answer is stored only
 * when "SELECT" is clicked, just before the dialog accepts, so choose() can ignore the result of
 * exec() and read chosen().
 */
#include "ui/select_sequence_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "match/programs.h"

namespace halvik {

select_sequence::select_sequence(int current, QWidget* parent)
    : QDialog(parent),
      list_(new QListWidget(this)),
      select_(new QPushButton("SELECT", this)),
      current_(current) {
    setWindowTitle("Select timer program");
    setGeometry(50, 50, 800, 750);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Program:", this));
    QFont list_font = list_->font();
    list_font.setPointSize(27);
    list_->setFont(list_font);
    // Rows are added in the order of timer_programs(), so a row number is also the program's index
    // there.
    for (const TimerProgram& program : timer_programs()) {
        list_->addItem(QString::fromStdString(program.text));
    }
    layout->addWidget(list_);
    QFont button_font = select_->font();
    button_font.setPointSize(30);
    select_->setFont(button_font);
    select_->setStyleSheet("background-color: red;");
    layout->addWidget(select_);
    connect(select_, &QPushButton::clicked, this, [this] {
        // Only a selected line is a choice; the focus alone makes the first line current.
        const QList<QListWidgetItem*> selected = list_->selectedItems();
        // With `current` 3 and no line selected, the result is 3, not the 0 that the list's
        // current row might give.
        chosen_ = selected.isEmpty() ? current_ : list_->row(selected.front());
        accept();
    });
}

std::optional<int> select_sequence::choose(int current, QWidget* parent) {
    select_sequence dialog(current, parent);
    dialog.exec();
    return dialog.chosen();
}

}  // namespace halvik

/*
 * Puts each question to the user in a modal Qt dialog and turns the outcome into standard C++
 * types. The calls block until the dialog is answered, and a dismissed question comes back as an
 * empty optional or as false. Text crosses the border as UTF-8 through q() and toStdString().
 */
#include "ui/qt_prompter.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace halvik {
namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Builds Qt's filter string: "Text" with "*.txt" and "Data" with "*.csv" become "Text
// (*.txt);;Data (*.csv)". An empty list gives an empty string.
QString filter_text(const std::vector<FileFilter>& filters) {
    QStringList parts;
    for (const auto& f : filters) {
        // The two-argument arg() replaces both places in one pass, so a "%2" inside a description
        // is not taken for a placeholder.
        parts << QString("%1 (%2)").arg(q(f.description), q(f.pattern));
    }
    return parts.join(";;");
}

}  // namespace

void QtPrompter::info(const std::string& title, const std::string& text) {
    QMessageBox::information(parent_, q(title), q(text));
}

void QtPrompter::warning(const std::string& title, const std::string& text) {
    QMessageBox::warning(parent_, q(title), q(text));
}

bool QtPrompter::ok_cancel(const std::string& title, const std::string& text) {
    // Closing the box or pressing Escape counts as Cancel, and so gives false.
    return QMessageBox::question(parent_, q(title), q(text),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::unique_ptr<QMessageBox> choice_box(QWidget* parent, const std::string& title,
                                        const std::string& text,
                                        const std::vector<std::string>& options) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, q(title), q(text),
                                             QMessageBox::NoButton, parent);
    for (std::size_t i = 0; i < options.size(); ++i) {
        QPushButton* button = box->addButton(q(options[i]), QMessageBox::AcceptRole);
        if (i == 0) box->setDefaultButton(button);
    }
    return box;
}

// Returns the index of the answer in options. The result of exec() is not used, because for custom
// buttons it does not give their position; the clicked button is looked up by its text instead.
std::optional<int> QtPrompter::choose(const std::string& title, const std::string& text,
                                      const std::vector<std::string>& options) {
    auto box = choice_box(parent_, title, text, options);
    box->exec();
    const QAbstractButton* clicked = box->clickedButton();
    if (clicked == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < options.size(); ++i) {
        // Texts should differ: with "Yes", "No", "Yes" a click on the last button returns 0, the
        // first match.
        if (clicked->text() == q(options[i])) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::optional<int> QtPrompter::ask_integer(const std::string& title, const std::string& prompt,
                                           int initial, int min, int max) {
    bool ok = false;
    // The dialog keeps the value within min and max and steps by 1. Only ok tells a cancel from an
    // accepted number, since a cancel also returns a number.
    const int value = QInputDialog::getInt(parent_, q(title), q(prompt), initial, min, max, 1, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> QtPrompter::ask_real(const std::string& title, const std::string& prompt,
                                           double initial, double min, double max) {
    bool ok = false;
    const double value =
        QInputDialog::getDouble(parent_, q(title), q(prompt), initial, min, max, 3, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> QtPrompter::ask_text(const std::string& title, const std::string& prompt,
                                                const std::string& initial) {
    bool ok = false;
    const QString value =
        QInputDialog::getText(parent_, q(title), q(prompt), QLineEdit::Normal, q(initial), &ok);
    // Accepting an empty field returns an empty string, which callers can tell from a cancel.
    if (!ok) {
        return std::nullopt;
    }
    return value.toStdString();
}

std::optional<std::string> QtPrompter::open_file(const std::string& title,
                                                 const std::vector<FileFilter>& filters,
                                                 const std::string& start_dir) {
    const QString path =
        QFileDialog::getOpenFileName(parent_, q(title), q(start_dir), filter_text(filters));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

std::optional<std::string> QtPrompter::save_file(const std::string& title,
                                                 const std::vector<FileFilter>& filters,
                                                 const std::string& proposed_name,
                                                 const std::string& default_extension,
                                                 const std::string& start_dir) {
    // A dialog object is used rather than the static getSaveFileName(), which has no argument for
    // a default suffix.
    QFileDialog dialog(parent_, q(title), q(start_dir), filter_text(filters));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added only to a name without one: with "csv", "scores" becomes "scores.csv"
    // and "scores.txt" stays.
    dialog.setDefaultSuffix(q(default_extension));
    dialog.selectFile(q(proposed_name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace halvik

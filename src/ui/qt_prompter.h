/*
 * Declares the Qt implementation of the Prompter interface, together with the box builder that its
 * choose() runs. The prompter keeps nothing but the parent window for its dialogs, which can be
 * replaced at any time and applies from the next question on. For the questions that return an
 * optional, no value means that the user gave no answer.
 */
#pragma once
// The Prompter for the desktop: every question to the user as a Qt dialog.

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/prompter.h"

namespace halvik {

// The message box of `choose`: one button per answer, in order, the first the default.
std::unique_ptr<QMessageBox> choice_box(QWidget* parent, const std::string& title,
                                        const std::string& text,
                                        const std::vector<std::string>& options);

class QtPrompter : public Prompter {
  public:
    // Dialogs are parented to the given window (may be null).
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    // Lets the prompter exist before the window does: it can be built without a parent and given
    // one later. It does not take ownership.
    void set_parent(QWidget* parent) { parent_ = parent; }
    QWidget* parent() const { return parent_; }

    void info(const std::string& title, const std::string& text) override;
    void warning(const std::string& title, const std::string& text) override;
    bool ok_cancel(const std::string& title, const std::string& text) override;
    // The value is a position in options, counted from 0.
    std::optional<int> choose(const std::string& title, const std::string& text,
                              const std::vector<std::string>& options) override;
    std::optional<int> ask_integer(const std::string& title, const std::string& prompt, int initial,
                                   int min, int max) override;
    std::optional<double> ask_real(const std::string& title, const std::string& prompt,
                                   double initial, double min, double max) override;
    std::optional<std::string> ask_text(const std::string& title, const std::string& prompt,
                                        const std::string& initial) override;
    std::optional<std::string> open_file(const std::string& title,
                                         const std::vector<FileFilter>& filters,
                                         const std::string& start_dir) override;
    // The extension completes a name typed without one.
    std::optional<std::string> save_file(const std::string& title,
                                         const std::vector<FileFilter>& filters,
                                         const std::string& proposed_name,
                                         const std::string& default_extension,
                                         const std::string& start_dir) override;

  private:
    // Turns null by itself when the window is destroyed, so later dialogs simply open without a
    // parent instead of using a dangling pointer.
    QPointer<QWidget> parent_;
};

}  // namespace halvik

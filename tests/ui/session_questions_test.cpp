// The questions of a session as the desktop asks them: one button per answer, in order, the
// first the default. With HALVIK_SCREENSHOT_DIR set the start-up question is also written there
// as a PNG for the user guide.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "ui/qt_app.h"
#include "ui/qt_prompter.h"

namespace halvik::testing {
namespace {

QStringList button_texts(const QMessageBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : box.buttons()) texts << button->text();
    return texts;
}

TEST(SessionQuestions, the_start_up_question_offers_its_three_answers) {
    ensure_qapplication();
    // The box is only built, not run, so its buttons can be inspected without a modal loop.
    const auto box = choice_box(nullptr, "Resuming a session",
                                "An unfinished session was found:\nairrifle, Ann Berg, "
                                "14-Mar-2026, 23 shots.",
                                {"Resume", "Keep as archive, start fresh", "Discard"});
    EXPECT_EQ(box->windowTitle(), "Resuming a session");
    const QStringList texts = button_texts(*box);
    // The count together with the membership checks below proves the set of answers, whatever
    // order buttons() lists them in.
    EXPECT_EQ(texts.size(), 3);
    for (const char* answer : {"Resume", "Keep as archive, start fresh", "Discard"}) {
        EXPECT_TRUE(texts.contains(answer)) << answer;
    }
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), "Resume");
    if (const char* dir = std::getenv("HALVIK_SCREENSHOT_DIR")) {
        box->show();
        // Lets the pending show and paint events run before the box is grabbed.
        QApplication::processEvents();
        box->grab().save(QString(dir) + "/resume-question.png", "PNG");
    }
}

TEST(SessionQuestions, choose_answers_with_the_place_of_the_button_pressed) {
    ensure_qapplication();
    QtPrompter prompter;
    const std::vector<std::string> options{"keep 23 shots for next time", "clear them", "cancel"};
    for (int place = 0; place < 3; ++place) {
        // Queued before choose is called, because choose blocks until the box is answered; the
        // timer then fires inside that wait. Capturing place by reference works since choose
        // returns before the loop moves on.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* button : box->buttons()) {
                // The button is found by its text, so the expected result follows the order of
                // options and not the layout: pressing "clear them" must return 1.
                if (button->text() == QString::fromStdString(options[place])) button->click();
            }
        });
        EXPECT_EQ(prompter.choose("Quit", "Quit:", options), place);
    }
}

}  // namespace
}  // namespace halvik::testing

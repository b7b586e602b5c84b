/*
 * Puts a diagnosis run of the target on screen and ends it when the window closes. The constructor
 * builds the labels first, then opens the Diagnostics object and hands the window to the station.
 * From then on refresh() drives Diagnostics, whose results come back through the set_ methods. A
 * close can arrive while a refresh is still running, so refreshing_ and closed_ settle whether
 * refresh() or closeEvent() schedules the deletion.
 */
#include "ui/diagnostic_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "station/station.h"
#include "ui/main_window_view.h"
#include "ui/station_font.h"

namespace halvik {

Diagnostic_window::Diagnostic_window(Station& station, std::function<void()> on_closed,
                                     QWidget* parent)
    : QWidget(parent),
      station_(station),
      diagnostics_(station.link(), *this),
      on_closed_(std::move(on_closed)) {
    setWindowTitle("Diagnostics");
    setGeometry(50, 50, 900, 600);
    auto* column = new QVBoxLayout(this);
    const QFont font = helvetica(20);
    for (int mic = 1; mic <= 4; ++mic) {
        auto* label = new QLabel(QString("MIC %1 OFF").arg(mic), this);
        label->setObjectName(QString("mic%1").arg(mic));
        label->setFont(font);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(background_style("red"));
        column->addWidget(label);
        mics_[static_cast<std::size_t>(mic - 1)] = label;
    }
    auto* calibrate = new QPushButton("CALIBRATE TEMP", this);
    calibrate->setFont(font);
    connect(calibrate, &QPushButton::clicked, this, &Diagnostic_window::cal_temp);
    column->addWidget(calibrate);
    temperature_ = new QLabel("temperature:", this);
    temperature_->setObjectName("temperature");
    temperature_->setFont(font);
    temperature_->setAlignment(Qt::AlignCenter);
    column->addWidget(temperature_);
    // Below what the window is for: the link's counters, for a service technician.
    counters_ = new QLabel(this);
    counters_->setObjectName("counters");
    counters_->setAlignment(Qt::AlignCenter);
    column->addWidget(counters_);

    // The labels must exist by now: Diagnostics holds this window as its view, and a write through
    // a null temperature_ or counters_ would crash.
    diagnostics_.open();
    station_.diagnose(*this);
}

// Takes microphones 1 to 4, as the labels are numbered; for another number mics_.at() throws
// std::out_of_range.
void Diagnostic_window::set_mic_on(int microphone) {
    QLabel* label = mic_label(microphone);
    label->setText(QString("MIC %1 ON").arg(microphone));
    label->setStyleSheet(background_style("green"));
}

void Diagnostic_window::set_temperature_text(const std::string& text) {
    temperature_->setText(QString::fromStdString(text));
}

void Diagnostic_window::set_counters_text(const std::string& text) {
    counters_->setText(QString::fromStdString(text));
}

void Diagnostic_window::refresh() {
    if (closed_) return;
    refreshing_ = true;
    diagnostics_.refresh();
    refreshing_ = false;
    if (closed_) deleteLater();  // closed during the refresh's pause
}

void Diagnostic_window::cal_temp() {
    diagnostics_.cal_temp(station_.prompter());
}

// Once closed_ is set, a further close event is accepted but does nothing more. During a refresh
// the object must outlive the call still on the stack, so the deletion is then left to refresh().
void Diagnostic_window::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closed_) return;
    diagnostics_.close(station_.prompter());
    closed_ = true;
    station_.diagnostics_closed();
    hide();
    if (on_closed_) on_closed_();
    if (!refreshing_) deleteLater();
}

}  // namespace halvik

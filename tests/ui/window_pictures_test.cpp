// The main window and the settings window as they are drawn: the status colours and the texts
// reach the picture. With HALVIK_SCREENSHOT_DIR set (the user guide's pictures are taken that
// way, under Xvfb) the pictures are also written there as PNG files.

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <cstdlib>

#include "ui/qt_station_windows.h"
#include "ui/settings_window.h"
#include "ui/station_fixture.h"

namespace halvik::testing {
namespace {

// Pixels close to the colour within the rectangle of the widget's picture.
int pixels_near(const QImage& image, const QRect& area, QColor colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) < 40 &&
                 std::abs(c.green() - colour.green()) < 40 &&
                 std::abs(c.blue() - colour.blue()) < 40;
        }
    }
    return n;
}

void keep(const QImage& image, const char* name) {
    if (const char* dir = std::getenv("HALVIK_SCREENSHOT_DIR")) {
        image.save(QString(dir) + "/" + name, "PNG");
    }
}

class WindowPictures : public StationOn<QtStationWindows> {
  protected:
    WindowPictures() : StationOn(windows) {}
    ~WindowPictures() override { windows.delete_windows(); }
    QtStationWindows windows;
};

TEST_F(WindowPictures, the_main_window_draws_its_status_colours) {
    make_station().start_window();
    QtMainWindowView& w = *windows.main_window();
    const QRect info = w.info_label()->geometry().translated(w.info_label()->parentWidget()->pos());
    QImage connecting = w.grab().toImage();
    EXPECT_EQ(connecting.size(), QSize(640, 450) * connecting.devicePixelRatio());
    EXPECT_GT(pixels_near(connecting, info, Qt::yellow), info.width() * info.height() / 2);

    // As the connection procedure leaves it with a target found.
    w.main_window_message("Calibration data OK");
    w.set_target_label("Halvik Pica");
    w.set_info_label("Connected", "green");
    w.create_ip_window();
    const QImage connected = w.grab().toImage();
    EXPECT_EQ(pixels_near(connected, info, Qt::yellow), 0);
    EXPECT_GT(pixels_near(connected, info, QColor(0, 128, 0)), info.width() * info.height() / 2);
    keep(connected, "main-window.png");
}

TEST_F(WindowPictures, the_settings_window_draws_its_fields_and_buttons) {
    make_station().start_window();
    Settings settings(*station);
    settings.show();
    const QImage picture = settings.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(1000, 700) * picture.devicePixelRatio());
    // Text is drawn: dark pixels inside the name field's row.
    const QRect row =
        settings.field(Settings::NAME)
            ->geometry()
            .translated(
                settings.field(Settings::NAME)->parentWidget()->mapTo(&settings, QPoint(0, 0)));
    EXPECT_GT(pixels_near(picture, row, Qt::black), 10);
    keep(picture, "settings-window.png");
}

}  // namespace
}  // namespace halvik::testing

/*
 * Makes a Helvetica font whose size is in points, not pixels.
 */
#include "ui/station_font.h"

namespace halvik {

QFont helvetica(int points) {
    QFont font("Helvetica");
    font.setPointSize(points);
    return font;
}

}  // namespace halvik

#pragma once
// The one typeface of the station's windows, at a given size.

#include <QFont>

namespace halvik {

QFont helvetica(int points);

}  // namespace halvik

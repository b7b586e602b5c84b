#pragma once
// The running station as the program composes it: the Qt devices, the chart renderer, the
// prompter and the windows around one Station. A QApplication must exist first.

#include <memory>

#include "station/qt_devices.h"
#include "station/station.h"
#include "ui/charts/histogram_view.h"
#include "ui/qt_prompter.h"
#include "ui/qt_station_windows.h"

namespace halvik {

class StationProgram {
  public:
    StationProgram();
    // The windows refer to the station: they go first.
    ~StationProgram();
    StationProgram(const StationProgram&) = delete;
    StationProgram& operator=(const StationProgram&) = delete;

    Station& station() { return *station_; }

  private:
    QtStationDevices devices_;
    ChartHistogramRenderer histogram_;
    QtPrompter prompter_;
    QtStationWindows windows_{&prompter_};
    std::unique_ptr<Station> station_;
};

}  // namespace halvik

/*
 * Builds the station on its devices and windows, and deletes the windows first.
 */
#include "ui/station_program.h"

namespace halvik {

StationProgram::StationProgram()
    : station_(std::make_unique<Station>(devices_.devices(prompter_, histogram_), windows_)) {}

StationProgram::~StationProgram() {
    windows_.delete_windows();
}

}  // namespace halvik

/*
 * Opens a practice by moving the station out of the main window in a fixed order: a catalogue row
 * is found, its setting changes and light command are applied, discipline, decimals and status are
 * set, and only then is the shooting window opened. The named functions and open_practise all go
 * through open_practise_discipline into open_row. The order matters because the Session
 * constructor reads discipline, decimals and status from the main window.
 */
#include "session/practice_opening.h"

#include <string>

#include "core/console.h"
#include "core/main_window.h"
#include "protocol/commands.h"
#include "session/discipline_catalogue.h"

namespace halvik {
namespace {

// If opening throws, the status and the main window may be put back, but the changed settings,
// discipline and decimals stay as set here.
void open_row(const DisciplineEntry& entry, MainWindow& mainwindow, PracticeWindowOpener& opener) {
    Settings_data& settings = mainwindow.settings;
    const OpeningChanges& changes = entry.changes;
    // An optional without a value leaves the current setting as it is.
    if (changes.allowed_error) settings.allowed_error = *changes.allowed_error;
    if (changes.warning_treshold) settings.warning_treshold = *changes.warning_treshold;
    if (changes.debug_off) settings.debug = false;
    SerialPort* port = mainwindow.target.port();
    try {
        if (port) {
            port->reset_input_buffer();  // before the light command, where there is one
        }
        if (changes.light != LightChange::NONE && port) {
            port->send(light_command(0));
            // Reached only when send did not throw, so target_light keeps its old value after a
            // failed command.
            mainwindow.target.target_light = 0;
        }
    } catch (const SerialError& e) {
        // A practice opens without a target too; its window says there is none.
        console::line(std::string("Target not prepared for the practice: ") + e.what());
    }
    // Outside the try block, so the setting is switched off even without a port or after a serial
    // error.
    if (changes.light == LightChange::LIGHT_OFF) {
        settings.lights_on = false;
    }
    mainwindow.discipline = std::string(entry.identifier);
    // Worked out after the changes above, since practice_decimals is given the settings.
    mainwindow.decimals = practice_decimals(entry, settings);
    mainwindow.status = AppStatus::PRACTISE;
    opener.hide_main_window();
    try {
        opener.open_shooting_window();
    } catch (...) {
        // A null practise_window means no shooting window came into being; otherwise the status
        // stays PRACTISE for the window that exists.
        if (mainwindow.practise_window == nullptr) {
            mainwindow.status = AppStatus::MAIN;
            opener.show_main_window();
        }
        throw;
    }
}

// Drops the result, so an identifier without a practice row opens nothing and reports nothing.
void open_known(std::string_view identifier, MainWindow& mainwindow, PracticeWindowOpener& opener) {
    open_practise_discipline(identifier, mainwindow, opener);
}

}  // namespace

bool open_practise_discipline(std::string_view identifier, MainWindow& mainwindow,
                              PracticeWindowOpener& opener) {
    const DisciplineEntry* entry = find_discipline(identifier);
    if (!entry || entry->practice_entry.empty()) {
        return false;  // matches only, or unknown
    }
    open_row(*entry, mainwindow, opener);
    return true;
}

bool open_practise(MainWindow& mainwindow, PracticeWindowOpener& opener) {
    mainwindow.settings.is_practise = true;
    // A copy, so the view passed on stays valid even if the setting changes during the opening.
    const std::string identifier = mainwindow.settings.practise_discipline;
    return open_practise_discipline(identifier, mainwindow, opener);
}

// Defines one function per discipline, bound to its catalogue identifier; the identifier must
// match the catalogue exactly.
#define HALVIK_OPENING(function, identifier)                              \
    void function(MainWindow& mainwindow, PracticeWindowOpener& opener) { \
        open_known(identifier, mainwindow, opener);                       \
    }

HALVIK_OPENING(open_practise_pistol, "airpistol")
HALVIK_OPENING(open_practise_airrifle, "airrifle")
HALVIK_OPENING(open_practise_ilmaluodikko, "ilmaluodikko")
HALVIK_OPENING(open_practise_50m_rifle, "50m_rifle")
HALVIK_OPENING(open_practise_NRA_A_23, "NRA-A-23")
HALVIK_OPENING(open_practise_NRA_B_2, "NRA-B-2")
HALVIK_OPENING(open_practise_10m_moving, "10m_moving")
HALVIK_OPENING(open_practise_NRA_A_17, "NRA-A-17")
HALVIK_OPENING(open_practise_hunting_rifle_50m, "hunting_rifle_50m")
HALVIK_OPENING(open_practise_bench_rest_50m, "bench_rest_50m")
HALVIK_OPENING(open_practise_slovak_junior, "slovak_junior")
HALVIK_OPENING(open_practise_DAN_M96, "DAN-M96")
HALVIK_OPENING(open_practise_DAN_M84, "DAN-M84")
HALVIK_OPENING(open_practise_NSRA_25, "NSRA_25")
HALVIK_OPENING(open_practise_NSRA_50, "NSRA_50")
HALVIK_OPENING(open_practise_50m_pistol, "50m_pistol")
HALVIK_OPENING(open_practise_CFP, "CFP")
HALVIK_OPENING(open_practise_rapid_SP, "rapid_SP")
HALVIK_OPENING(open_practise_rapid_CFP, "rapid_CFP")
HALVIK_OPENING(open_practise_50m_moving, "50m_moving")
HALVIK_OPENING(open_practise_moving_target_50m_moose, "moving_target_50m_moose")
HALVIK_OPENING(open_practise_hunting_rifle_100m, "hunting_rifle_100m")
HALVIK_OPENING(open_practise_biathlon, "biathlon")
HALVIK_OPENING(open_practise_debug, "debug")

#undef HALVIK_OPENING

}  // namespace halvik

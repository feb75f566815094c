// Start-up: the one routine that connects the layers (every lower layer's
// table of calls upward, and the handlers each layer registers with the one
// below), and the whole start-up initialisation that reads the settings, the
// units list and the named constants. The headless driver, the tests' main()s
// and the windows call them before anything else.
#pragma once

#include <string>

namespace kov {

// Fills CoreHooks(), UnitsHooks() and CompilerHooks() and registers the
// translators and evaluator handlers of function and property calls. Safe to
// call again.
void InstallEngineHooks();

// Sets the character conventions from the locale's decimal separator: a
// comma makes ";" the list separator (and the translator's character sets
// follow); a separator that is neither "." nor "," is reported (message 396)
// and taken as ",". Returns the separator in force.
char ApplyLocaleDecimalSeparator(char localeSeparator);

// The whole start-up initialisation: InstallEngineHooks, constants, the
// built-in function table, the main problem record and the defaults from
// "KOV.DFT", the units list and the named constants. Returns false when the
// defaults cannot be read: message 560 has then been shown, the factory
// settings are in force and the units and constants are loaded all the same.
// Startup marks the first call.
bool InitializeGlobals(bool startup = true);
// The program's start goes on with the libraries of the user library folders
// (ReadUserLibrariesAtStartUp, app/UserLibraryFolder.h); the headless solver
// loads only the libraries it is given.

// The folder where this user's own settings files are kept, so that users
// of one installation do not overwrite each other's settings and a
// read-only installation can keep them: "kovrix" in $XDG_CONFIG_HOME (when
// it is an absolute folder), else in ~/.config; "" when neither is known.
std::string UserSettingsFolder();
// A settings file of this user: Name in UserSettingsFolder(), or in
// ProgramDir when that folder is not known.
std::string UserSettingsFile(const std::string& Name);
// The file to read a user's settings from: the user's own (UserFile) when
// it exists, else the installation's copy (DefaultFile), which holds the
// defaults every user starts from.
std::string SettingsFileToRead(const std::string& UserFile, const std::string& DefaultFile);

// The preferences file of this user: $XDG_CONFIG_HOME/kovrix/KOV.PRF (or
// ~/.config/kovrix/KOV.PRF; ProgramDir's when neither is known).
std::string DefaultPreferencesFileName();
// The main frame's start: reads Settings.PreferencesFileName (the default
// name when empty) when it exists. False when there is none or it cannot be
// read; the settings read from the defaults file then stay in force.
bool ReadPreferencesAtStartUp();
// An ordinary end: the unit designations when changed, and the preferences
// file (its folder made when missing).
bool WritePreferencesAtEnd();

}  // namespace kov

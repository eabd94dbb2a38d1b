#pragma once
// The settings file: where it lives, the keys it holds, restoring them into
// the window at start-up and saving them at close, and the folder last used by
// the file dialogs.

#include <string>

#include "lib/PlixCustIni.h"
#include "settings/SettingsTarget.h"

namespace tallovar {

// The settings folder: GetSpecialFolderPath(CSIDL_APPDATA) followed by
// "/PlixSoft/Tallovar/". Fixed at the first call, which start-up makes before
// the main window is created; the same text for the rest of the run.
[[nodiscard]] const std::string& IniDir();
// What IniDir fixes at its first call, computed from the environment now.
[[nodiscard]] std::string ComputeIniDir();
// IniDir() + "Tallovar.ini".
[[nodiscard]] std::string IniFileName();

// Start-up: creates the settings folder (message "Can't create file <file>"
// when that fails), then reads the column widths (one below
// CellTable::kMinColWidth as that width), row heights, window bounds,
// toolbar values and the maximised flag into the window. Any error while reading or applying ends
// the restore with "Error reading ini file: <errno>"; what was applied stays.
// The table's header flag is read last, from the section "Table" (key
// FirstRowIsHeader, 0 when absent).
// Nothing is written. A settings file that exists but cannot be read throws
// EFOpenError out of this function.
void RestoreSettings(SettingsTarget& window);
void RestoreSettings(SettingsTarget& window, const std::string& iniFileName);

// The most column widths the file keeps.
inline constexpr int kMaxStoredColumnWidths = 256;

// Close: creates the settings folder as above, then stores every value into
// the file (the widths of the columns that exist, kMaxStoredColumnWidths at
// most, with the keys of other columns removed; row heights for rows 0 to 200
// at most, the rows start-up reads back) and commits it (keeping the previous
// file as Tallovar.~ini). Any error ends with "Error writing ini file:
// <errno>". A settings file that exists but cannot be read throws EFOpenError
// out of this function. A section the file lacks ("Table" the first time) is
// added at its end.
void SaveSettings(SettingsTarget& window);
void SaveSettings(SettingsTarget& window, const std::string& iniFileName);

// The folder last used by a file dialog: the key "FileDir" of the section
// with the empty name, or `defaultFolder` when it is absent.
[[nodiscard]] std::string LastFolder(const TCustomIniFile& store, const std::string& defaultFolder);
// Stores FileFolder(fileName) as "FileDir"; committing the store is the
// caller's.
void KeepLastFolder(TCustomIniFile& store, const std::string& fileName);

}  // namespace tallovar

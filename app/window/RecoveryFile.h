#pragma once
// The table that was open when the window last closed, kept in the per-user
// data folder, so that a close by mistake (Ctrl+X closes at once) loses
// nothing: File > Recover Previous Table opens it again.

#include <string>

namespace tallovar {

class CellTable;

// $XDG_DATA_HOME, or $HOME/.local/share when that is unset or empty, followed
// by "/PlixSoft/Tallovar/Recovery.tab"; the empty text when neither is set.
[[nodiscard]] std::string RecoveryFileName();

// Writes the table's data rows as File > Save does (a new file renamed over
// the old one), mode 0600 in a folder made 0700, and gives true, unless every
// data row is empty: the previous recovery file then stays. Never throws: a
// failure, or something other than a regular file of the user's at the path,
// leaves the old file and gives false, as closing must go on whatever happens
// here.
bool WriteRecoveryFile(const CellTable& table, const std::string& path) noexcept;

}  // namespace tallovar

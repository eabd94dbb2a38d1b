#include "app/window/RecoveryFile.h"

#include <cstdlib>
#include <filesystem>

#include "core/io/FileIO.h"
#include "core/io/TabFile.h"
#include "core/table/CellTable.h"

namespace tallovar {

std::string RecoveryFileName() {
    std::string folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
        folder = data;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folder = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    return folder + "/PlixSoft/Tallovar/Recovery.tab";
}

bool WriteRecoveryFile(const CellTable& table, const std::string& path) noexcept {
    if (path.empty()) return false;
    bool anyData = false;
    for (int r = 1; r < table.RowCount() && !anyData; ++r)
        anyData = !table.RowCells(r).Empty();
    if (!anyData) return false;
    try {
        // A parts list can be confidential: the folder is the user's alone and
        // the file readable by the user only. Anything but a regular file of
        // the user's in its place (a FIFO would hold the close up) is left
        // alone.
        if (!MakePrivateFolder(std::filesystem::path(path).parent_path()) || !MakePrivateFile(path))
            return false;
        SaveTabFile(table, path);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace tallovar

#include "app/window/RecoveryFile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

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
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        SaveTabFile(table, path);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace tallovar

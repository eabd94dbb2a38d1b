#include "settings/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "core/table/CellTable.h"
#include "core/table/Errors.h"
#include "core/text/TextCompare.h"
#include "lib/PlixUtils.h"

namespace tallovar {

namespace {

constexpr std::string_view kMainSection;  // written "[]"
constexpr std::string_view kColumnWidths = "Column widths";
constexpr std::string_view kRowHeights = "Row Heights";
// Keys added after the first release live in sections of their own, so the
// sections an older version wrote stay exactly as they were.
constexpr std::string_view kTableSection = "Table";

// The last error code of the system at the moment the message is built: it
// need not belong to the error that ended the restore or the save.
std::string LastErrorCode() {
    return std::to_string(static_cast<std::uint32_t>(errno));
}

// Creates the settings folder with its missing parents; an existing folder
// is fine.
void ForceSettingsFolder(SettingsTarget& window, const std::string& iniFileName) {
    const std::string folder = FileFolder(iniFileName);
    std::error_code error;
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    if (error || (!folder.empty() && !std::filesystem::is_directory(folder, error)))
        window.ShowMessage("Can't create file " + iniFileName);
}

// Column widths and row heights must be whole-number texts: anything else
// ends the restore.
int StrictWholeNumber(const std::string& text) {
    const std::optional<std::int32_t> value = ParseWholeNumber(text);
    if (!value) throw Exception("'" + text + "' is not a valid integer value");
    return *value;
}

// Removes the widths of columns `count` and beyond from the store: a wide
// table shown once would otherwise leave thousands of keys in the file for
// good. The store is rebuilt in its order in one pass, as removing the keys
// one by one would search the section once per key.
void KeepColumnWidthsBelow(TPlixIniFile& store, int count) {
    const auto kept = [count](std::string_view line) {
        const std::string_view key = line.substr(0, line.find('='));
        const std::optional<std::int32_t> col = ParseWholeNumber(key);
        return col && *col >= 0 && *col < count && std::to_string(*col) == key;
    };
    IniLines widths;
    store.CopySectionLines(kColumnWidths, widths);
    if (std::all_of(widths.begin(), widths.end(), kept)) return;
    std::vector<std::pair<std::string, IniLines>> sections;
    bool found = false;
    for (const IniSection* section : store.SectionList()) {
        sections.emplace_back(section->name, section->lines);
        // Only the first section of the name is the one the store reads.
        if (found || !SameText(section->name, kColumnWidths)) continue;
        found = true;
        IniLines& lines = sections.back().second;
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const std::string& line) { return !kept(line); }),
                    lines.end());
    }
    store.ClearSections();
    for (auto& [name, lines] : sections)
        store.NewSection(name, std::move(lines));
}

}  // namespace

std::string ComputeIniDir() {
    return GetSpecialFolderPath(CSIDL_APPDATA) + "/PlixSoft/Tallovar/";
}

const std::string& IniDir() {
    static const std::string dir = ComputeIniDir();
    return dir;
}

std::string IniFileName() {
    return IniDir() + "Tallovar.ini";
}

void RestoreSettings(SettingsTarget& window) {
    RestoreSettings(window, IniFileName());
}

void RestoreSettings(SettingsTarget& window, const std::string& iniFileName) {
    ForceSettingsFolder(window, iniFileName);
    // A settings file that cannot be read is the caller's to report.
    const TPlixIniFile store(iniFileName);
    try {
        const std::string defaultWidth = std::to_string(CellTable::kDefaultColWidth);
        for (int col = 0; col < window.ColCount(); ++col)
            window.SetColWidth(
                col, std::max(CellTable::kMinColWidth,
                              StrictWholeNumber(store.FetchValue(kColumnWidths, std::to_string(col),
                                                                 defaultWidth))));
        // The header row's height is stored but never read back.
        const std::string defaultHeight = std::to_string(CellTable::kDefaultRowHeight);
        for (int row = 1; row < window.RowCount(); ++row)
            window.SetRowHeight(row, StrictWholeNumber(store.FetchValue(
                                         kRowHeights, std::to_string(row), defaultHeight)));

        window.SetWidth(store.FetchInt(kMainSection, "Width", window.Width()));
        window.SetHeight(store.FetchInt(kMainSection, "Height", window.Height()));
        window.SetTop(store.FetchInt(kMainSection, "Top", window.Top()));
        window.SetLeft(store.FetchInt(kMainSection, "Left", window.Left()));

        window.SetSortIndex(store.FetchInt(kMainSection, "SortIndex", 4));
        window.SetDoSkip(store.FetchFlag(kMainSection, "DoSkip", false));
        window.SetSkipIndex(store.FetchInt(kMainSection, "SkipIndex", 1));
        window.SetCriteria(store.FetchValue(kMainSection, "Criteria", ""));
        window.SetCompRefIndex(store.FetchInt(kMainSection, "CompRefIndex", 0));
        window.SetMaximized(store.FetchFlag(kMainSection, "Maximized", false));

        window.SetFirstRowIsHeader(store.FetchFlag(kTableSection, "FirstRowIsHeader", false));
    } catch (...) {
        window.ShowMessage("Error reading ini file: " + LastErrorCode());
    }
}

void SaveSettings(SettingsTarget& window) {
    SaveSettings(window, IniFileName());
}

void SaveSettings(SettingsTarget& window, const std::string& iniFileName) {
    ForceSettingsFolder(window, iniFileName);
    // Reads the existing file, so keys this run does not write survive.
    TPlixIniFile store(iniFileName);
    try {
        const int widths = std::min(window.ColCount(), kMaxStoredColumnWidths);
        KeepColumnWidthsBelow(store, widths);
        for (int col = 0; col < widths; ++col)
            store.StoreInt(kColumnWidths, std::to_string(col), window.ColWidth(col));
        // Start-up reads back only the rows a new window has, so only those
        // are written: the file stays small after a huge table was shown.
        const int heights = std::min(window.RowCount(), CellTable::kDefaultRowCount);
        for (int row = 0; row < heights; ++row)
            store.StoreInt(kRowHeights, std::to_string(row), window.RowHeight(row));

        store.StoreInt(kMainSection, "Width", window.Width());
        store.StoreInt(kMainSection, "Height", window.Height());
        store.StoreInt(kMainSection, "Top", window.Top());
        store.StoreInt(kMainSection, "Left", window.Left());

        store.StoreInt(kMainSection, "SortIndex", window.SortIndex());
        store.StoreFlag(kMainSection, "DoSkip", window.DoSkip());
        store.StoreInt(kMainSection, "SkipIndex", window.SkipIndex());
        store.StoreValue(kMainSection, "Criteria", window.Criteria());
        store.StoreInt(kMainSection, "CompRefIndex", window.CompRefIndex());
        store.StoreFlag(kMainSection, "Maximized", window.Maximized());

        store.StoreFlag(kTableSection, "FirstRowIsHeader", window.FirstRowIsHeader());

        store.CommitFile();
    } catch (...) {
        window.ShowMessage("Error writing ini file: " + LastErrorCode());
    }
}

std::string LastFolder(const TCustomIniFile& store, const std::string& defaultFolder) {
    return store.FetchValue(kMainSection, "FileDir", defaultFolder);
}

void KeepLastFolder(TCustomIniFile& store, const std::string& fileName) {
    store.StoreValue(kMainSection, "FileDir", FileFolder(fileName));
}

}  // namespace tallovar

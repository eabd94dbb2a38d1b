/*
 * Reads, writes and edits the File > Open Recent list kept in one section of the settings store
 * under keys numbered from one. LoadRecentFiles walks the keys in order. StoreRecentFiles wipes
 * the section and writes the list back from File1. WithRecentFile and WithoutRecentFile take the
 * list by value and return an edited copy without touching the store, so a caller loads, edits,
 * then stores.
 */
#include "settings/RecentFiles.h"

#include <algorithm>
#include <string_view>

namespace tallovar {

namespace {

constexpr std::string_view kSection = "Recent Files";

std::string Key(std::size_t index) {
    // Indexes start at zero and keys at one: Key(0) is "File1" and Key(9) is "File10".
    return "File" + std::to_string(index + 1);
}

}  // namespace

std::vector<std::string> LoadRecentFiles(const TCustomIniFile& store) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < kMostRecentFiles; ++i) {
        std::string path = store.FetchValue(kSection, Key(i), "");
        // A path repeated under a later key keeps its earlier, newer place; the linear find runs
        // over at most kMostRecentFiles entries.
        if (!path.empty() && std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(std::move(path));
    }
    return files;
}

void StoreRecentFiles(TCustomIniFile& store, const std::vector<std::string>& files) {
    // Written whole, so that a shorter list leaves no stale key behind.
    store.RemoveSection(kSection);
    const std::size_t count = std::min(files.size(), kMostRecentFiles);
    for (std::size_t i = 0; i < count; ++i)
        store.StoreValue(kSection, Key(i), files[i]);
}

std::vector<std::string> WithRecentFile(std::vector<std::string> files, const std::string& path) {
    // Removing the path before inserting it moves an existing entry to the top instead of listing
    // it twice, e.g. {a, b, c} with b gives {b, a, c}.
    files = WithoutRecentFile(std::move(files), path);
    files.insert(files.begin(), path);
    // With ten entries and a new path, the oldest, now eleventh, is dropped.
    if (files.size() > kMostRecentFiles) files.resize(kMostRecentFiles);
    return files;
}

std::vector<std::string> WithoutRecentFile(std::vector<std::string> files,
                                           const std::string& path) {
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    return files;
}

}  // namespace tallovar

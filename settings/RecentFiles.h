#pragma once
// The files opened last, newest first, as File > Open Recent lists them and
// the settings file keeps them between runs: the section "Recent Files" with
// the keys File1 (the newest) to File10.

#include <cstddef>
#include <string>
#include <vector>

#include "lib/PlixCustIni.h"

namespace tallovar {

inline constexpr std::size_t kMostRecentFiles = 10;

// The list in the store; empty values and repeats are left out, and at most
// kMostRecentFiles are read.
[[nodiscard]] std::vector<std::string> LoadRecentFiles(const TCustomIniFile& store);
// Replaces the section with the list; committing the store is the caller's.
void StoreRecentFiles(TCustomIniFile& store, const std::vector<std::string>& files);

// The list with `path` first (moved there when it was in it already),
// cut to kMostRecentFiles.
[[nodiscard]] std::vector<std::string> WithRecentFile(std::vector<std::string> files,
                                                      const std::string& path);
// The list without `path`.
[[nodiscard]] std::vector<std::string> WithoutRecentFile(std::vector<std::string> files,
                                                         const std::string& path);

}  // namespace tallovar

/*
 * Connects the window's settings calls to the free load and store functions. A SettingsStep holds
 * one store read at construction, and each getter or Keep call works on that same store. Nothing
 * reaches the disk until Commit, so a command's reads and changes share one read of the file.
 * SettingsFile keeps only the path, and each of its calls opens a store of its own. Restore, Save
 * and the recent-files calls therefore each read the file afresh, and KeepRecentFiles commits at
 * once.
 */
#include "settings/SettingsFile.h"
#include "settings/RecentFiles.h"

#include "settings/CollateOptionsStore.h"
#include "settings/ImportChoices.h"
#include "settings/Settings.h"

namespace tallovar {

std::string SettingsStep::LastFolder(const std::string& defaultFolder) const {
    // The qualification is needed because the member LastFolder hides the free function of the
    // same name inside the class.
    return tallovar::LastFolder(store_, defaultFolder);
}

void SettingsStep::KeepLastFolder(const std::string& fileName) {
    tallovar::KeepLastFolder(store_, fileName);
}

DelimitedTextOptions SettingsStep::ImportChoices() const {
    return LoadImportChoices(store_);
}

void SettingsStep::KeepImportChoices(const DelimitedTextOptions& choices) {
    StoreImportChoices(store_, choices);
}

CollateOptions SettingsStep::CollateChoices() const {
    return LoadCollateOptions(store_);
}

void SettingsStep::KeepCollateChoices(const CollateOptions& options) {
    StoreCollateOptions(store_, options);
}

PlacementSettings SettingsStep::PlacementChoices() const {
    return LoadPlacementSettings(store_);
}

void SettingsStep::KeepPlacementChoices(const PlacementSettings& settings) {
    StorePlacementSettings(store_, settings);
}

void SettingsStep::Commit() {
    store_.CommitFile();
}

void SettingsFile::Restore(SettingsTarget& window) const {
    RestoreSettings(window, path_);
}

void SettingsFile::Save(SettingsTarget& window) const {
    SaveSettings(window, path_);
}

std::vector<std::string> SettingsFile::RecentFiles() const {
    // The store is read for this call alone and is discarded once the list is loaded.
    return LoadRecentFiles(TPlixIniFile(path_));
}

void SettingsFile::KeepRecentFiles(const std::vector<std::string>& files) const {
    TPlixIniFile store(path_);
    StoreRecentFiles(store, files);
    // StoreRecentFiles leaves committing to the caller; committing here writes the recent files
    // together with every other section as it was just read.
    store.CommitFile();
}

}  // namespace tallovar

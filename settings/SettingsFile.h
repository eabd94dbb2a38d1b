#pragma once
// The settings file, the one way in: the window holds one SettingsFile and
// every read and write of the file goes through it. Start-up reads the file
// once (Restore) and the close writes it once (Save); a command that needs the
// file in between (a file dialog's last folder, the import choices, the
// options of the collate with options) reads it once as it begins, with Begin,
// and writes it at most once, with the step's Commit. The file is never held
// open between the two.

#include <string>
#include <utility>
#include <vector>

#include "core/collate/OptionsCollate.h"
#include "core/io/import/ImportPlan.h"
#include "lib/PlixCustIni.h"
#include "settings/ExportChoices.h"
#include "settings/PlacementChoices.h"
#include "settings/SettingsTarget.h"

namespace tallovar {

// The settings file as one command sees it: read when the step is made,
// changed in memory, written by Commit.
class SettingsStep {
  public:
    // Reads the file; one that exists but cannot be read, or is not a regular
    // file, throws EFOpenError ("Cannot open file <path>").
    explicit SettingsStep(const std::string& path) : store_(path) {}

    // The folder last used by a file dialog, or `defaultFolder` when none is
    // kept (LastFolder).
    [[nodiscard]] std::string LastFolder(const std::string& defaultFolder) const;
    // Keeps the folder of the file chosen (KeepLastFolder).
    void KeepLastFolder(const std::string& fileName);
    // The parts-list import dialog's choices (LoadImportChoices).
    [[nodiscard]] DelimitedTextOptions ImportChoices() const;
    void KeepImportChoices(const DelimitedTextOptions& choices);
    // The options of the collate with options (LoadCollateOptions).
    [[nodiscard]] CollateOptions CollateChoices() const;
    void KeepCollateChoices(const CollateOptions& options);
    // The placement commands' choices (LoadPlacementSettings).
    [[nodiscard]] PlacementSettings PlacementChoices() const;
    void KeepPlacementChoices(const PlacementSettings& settings);
    // The Export dialog's choices and the rotation offsets (LoadExportChoices).
    [[nodiscard]] ExportChoices ExportChoiceSet() const { return LoadExportChoices(store_); }
    void KeepExportChoices(const ExportChoices& choices) { StoreExportChoices(store_, choices); }

    // Writes the file with what the step keeps, and keeps the previous file
    // as the backup copy. Errors of the write propagate.
    void Commit();

  private:
    TPlixIniFile store_;
};

class SettingsFile {
  public:
    explicit SettingsFile(std::string path) : path_(std::move(path)) {}

    [[nodiscard]] const std::string& Path() const { return path_; }

    // Start-up and close: RestoreSettings and SaveSettings on this file.
    void Restore(SettingsTarget& window) const;
    void Save(SettingsTarget& window) const;

    // The files of File > Open Recent, newest first: read at start-up, and
    // written at the close when they changed (the other sections kept).
    [[nodiscard]] std::vector<std::string> RecentFiles() const;
    void KeepRecentFiles(const std::vector<std::string>& files) const;
    // A command's one read of the file.
    [[nodiscard]] SettingsStep Begin() const { return SettingsStep(path_); }

  private:
    std::string path_;
};

}  // namespace tallovar

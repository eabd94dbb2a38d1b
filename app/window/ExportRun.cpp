// The main window's exports beside File > Export > CSV: the table as an Excel
// workbook, and the export with choices, whose dialog's choices (and the
// rotation offsets) the settings file keeps.

#include <QDir>
#include <QFile>

#include "app/dialogs/ExportDialog.h"
#include "app/window/BusyCursor.h"
#include "app/window/Messages.h"
#include "app/window/Unit1.h"
#include "core/export/ExportFile.h"
#include "core/placement/PlacementFile.h"

namespace tallovar {

namespace {

// Paths as the file system's bytes, as the window's other file commands take them.
std::string ToPath(const QString& path) {
    // Gives the path as the file system's local 8-bit bytes; FromPath undoes it for the dialogs'
    // InitialDir.
    return QFile::encodeName(path).toStdString();
}

QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The folder the save dialogs start in when the settings hold no last folder.
std::string CurrentFolder() {
    return ToPath(QDir::currentPath());
}

}  // namespace

// Returns without Commit when the save dialog is cancelled.
void TForm1::ExportXlsx1Click() {
    RunCommand([this] {
        SettingsStep settings = settingsFile_.Begin();
        SaveDialog3.InitialDir = FromPath(settings.LastFolder(CurrentFolder()));
        if (!Execute(SaveDialog3, this)) return;
        std::size_t converted = 0;
        {
            const BusyCursor busy;
            // The count the save reports; when it is above 0 a status note tells of it.
            converted = SaveTableWorkbook(table_, ToPath(SaveDialog3.FileName));
        }
        if (converted > 0) ShowStatus(QString::fromStdString(CsvConversionNote(converted)));
        // Reached only after the save returns, so an exception from it leaves the kept folder
        // unchanged.
        settings.KeepLastFolder(ToPath(SaveDialog3.FileName));
        settings.Commit();
    });
}

// The choices are kept and committed even when the save dialog is then cancelled, because the
// cancel path commits too.
void TForm1::ExportChoices1Click() {
    RunCommand([this] {
        SettingsStep settings = settingsFile_.Begin();
        const std::optional<ExportRequest> request =
            AskExport(table_, settings.ExportChoiceSet(), Options().CompRefIndex, this);
        if (!request) return;
        settings.KeepExportChoices(request->choices);
        SaveDialog4.InitialDir = FromPath(settings.LastFolder(CurrentFolder()));
        if (!Execute(SaveDialog4, this)) {
            settings.Commit();
            return;
        }
        ExportOptions options = request->options;
        // Rebuilt from the chosen placement files; the first file that is not a placement file
        // commits the settings, shows its message and ends the export before anything is written.
        options.placements.clear();
        for (const std::string& file : request->placementFiles) {
            try {
                options.placements.push_back(ReadPlacementFile(file));
            } catch (const NotAPlacementFile& error) {
                settings.Commit();
                ShowMessage(std::string(error.what()));
                return;
            }
        }
        SpreadsheetOptions sheet = request->sheet;
        sheet.separator = ChosenCsvSeparator(SaveDialog4);
        std::string path = ToPath(SaveDialog4.FileName);
        // For example "board" saved under the workbook filter becomes "board.xlsx"; a name that is
        // already a workbook path stays as it is.
        if (SaveDialog4.SelectedFilter == WorkbookFilter() && !IsWorkbookPath(path))
            path += ".xlsx";
        ExportReport report;
        std::optional<std::string> refused;
        {
            const BusyCursor busy;
            refused = SaveExportFile(table_, options, sheet, path, report);
        }
        // The folder and settings are committed whether or not SaveExportFile refused; a refusal's
        // reason is then shown instead of the summary.
        settings.KeepLastFolder(path);
        settings.Commit();
        if (refused) {
            ShowMessage(*refused);
            return;
        }
        ShowStatus(QString::fromStdString(ExportSummary(report)));
    });
}

}  // namespace tallovar

/*
 * Builds the export save dialogs: the CSV dialog offers a comma and a semicolon filter, and the
 * choices dialog adds the workbook filter to a copy of it. ChosenCsvSeparator compares the
 * dialog's selected filter text with the strings these functions build.
 */
#include "app/window/CsvExport.h"

namespace tallovar {

QString CommaCsvFilter() {
    return QStringLiteral("CSV, comma separated *.csv (*.csv *.CSV)");
}

QString SemicolonCsvFilter() {
    return QStringLiteral("CSV, semicolon separated *.csv (*.csv *.CSV)");
}

FileDialog CsvExportDialog() {
    return {.Name = QStringLiteral("SaveDialog2"),
            .DialogMode = FileDialog::Mode::Save,
            .Filter = CommaCsvFilter() + QStringLiteral(";;") + SemicolonCsvFilter(),
            .DefaultSuffix = QStringLiteral("csv"),
            .FileName = QStringLiteral("Untitled"),
            .InitialDir = {},
            .SelectedFilter = CommaCsvFilter(),
            .ConfirmOverwrite = true};
}

QString WorkbookFilter() {
    return QStringLiteral("Excel Workbook *.xlsx (*.xlsx *.XLSX)");
}

FileDialog WorkbookExportDialog() {
    return {.Name = QStringLiteral("SaveDialog3"),
            .DialogMode = FileDialog::Mode::Save,
            .Filter = WorkbookFilter(),
            .DefaultSuffix = QStringLiteral("xlsx"),
            .FileName = QStringLiteral("Untitled"),
            .InitialDir = {},
            .SelectedFilter = WorkbookFilter()};
}

FileDialog ChoicesExportDialog() {
    // Starts from the CSV dialog, so the comma filter stays preselected and overwriting is still
    // confirmed.
    FileDialog dialog = CsvExportDialog();
    dialog.Name = QStringLiteral("SaveDialog4");
    dialog.Filter += QStringLiteral(";;") + WorkbookFilter();
    return dialog;
}

CsvSeparator ChosenCsvSeparator(const FileDialog& dialog) {
    // Any other filter, the workbook filter included, gives a comma.
    return dialog.SelectedFilter == SemicolonCsvFilter() ? CsvSeparator::Semicolon
                                                         : CsvSeparator::Comma;
}

}  // namespace tallovar

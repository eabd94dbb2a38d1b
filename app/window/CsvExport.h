#pragma once
// File > Export > CSV: its save dialog, whose two filters choose the
// separator (comma, or semicolon as spreadsheets in many locales expect).

#include "app/dialogs/FileDialogs.h"
#include "core/io/CsvWriter.h"

namespace tallovar {

[[nodiscard]] FileDialog CsvExportDialog();  // SaveDialog2
// The separator of the filter chosen in the dialog; comma unless semicolon was chosen.
[[nodiscard]] CsvSeparator ChosenCsvSeparator(const FileDialog& dialog);

// File > Export > Excel Workbook (SaveDialog3), and the export with choices
// (SaveDialog4: the two CSV filters and a workbook's).
[[nodiscard]] FileDialog WorkbookExportDialog();
[[nodiscard]] FileDialog ChoicesExportDialog();
[[nodiscard]] QString WorkbookFilter();

// The dialog's two filters, for choosing one in place of the user.
[[nodiscard]] QString CommaCsvFilter();
[[nodiscard]] QString SemicolonCsvFilter();

}  // namespace tallovar

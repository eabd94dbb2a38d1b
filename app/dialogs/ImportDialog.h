#pragma once
// The parts-list import dialog, as a spreadsheet's text import: the encoding,
// separator, header row, preamble and trailer choices, each with an automatic
// entry that says what it found, the header's line, the table of a text that
// holds two, and the first rows as they will land in the grid, read again
// whenever a choice changes. File > Import > Parts List, Paste
// Special and a dropped .csv file all go through it.

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "app/dialogs/FileDialogs.h"
#include "core/io/import/DelimitedImport.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tallovar {

class ImportDialog : public QDialog {
    Q_OBJECT

  public:
    // Shows the sample read with the given choices.
    ImportDialog(const QString& title, ImportSample sample, const DelimitedTextOptions& choices,
                 QWidget* parent = nullptr);

    [[nodiscard]] DelimitedTextOptions Choices() const;
    [[nodiscard]] const ImportPreview& Preview() const { return preview_; }

    QComboBox* EncodingBox;
    QComboBox* SeparatorBox;
    QComboBox* HeaderBox;
    QComboBox* PreambleBox;
    QComboBox* TrailerBox;
    QSpinBox* HeaderLineBox;  // 0: the header as found
    QComboBox* TableBox;      // the first or the second table; on when the text holds two
    QComboBox* SheetBox;      // a workbook's sheets; on for a workbook
    QLabel* RowsLabel;        // how many rows the preview holds
    QTableWidget* PreviewTable;
    QPushButton* ImportButton;

  private:
    // Reads the sample again with the choices shown, and shows what it gives.
    void Refresh();
    void ShowFound();
    void ShowRows();

    ImportSample sample_;
    ImportPreview preview_;
    SheetChoice sheet_;
};

// The file dialog of File > Import > Parts List (OpenDialog3): delimited text
// files, and all files.
[[nodiscard]] FileDialog PartsListFileDialog();

// Answers a shown dialog in place of the user (tests): it may change the
// choices through the dialog's widgets; true imports.
using ImportDialogHook = std::function<bool(ImportDialog& dialog)>;
// Replaces the hook (an empty hook brings back the real dialog); gives the one
// it replaced.
ImportDialogHook SetImportDialogHook(ImportDialogHook hook);

// Shows the dialog; the choices to import with, or nothing for Cancel.
[[nodiscard]] std::optional<DelimitedTextOptions> AskImportChoices(
    const QString& title, ImportSample sample, const DelimitedTextOptions& choices,
    QWidget* parent);

}  // namespace tallovar

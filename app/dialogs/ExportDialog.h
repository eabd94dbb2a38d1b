#pragma once
// File > Export > With Choices...: the export's columns (tick, drag to order,
// edit the heading, pick the table column of the selected one), a preset,
// the references left out, the row order and split, the CSV choices and the
// rotation offsets, with a preview of the first rows made by the export
// itself. Showing goes through a hook, so tests can answer the dialog without
// a modal window.

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "core/export/Export.h"
#include "core/export/ExportFile.h"
#include "core/table/CellTable.h"
#include "settings/ExportChoices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTableWidget;

namespace tallovar {

// What the dialog hands over: the export to run and the choices to keep.
struct ExportRequest {
    ExportOptions options;
    SpreadsheetOptions sheet;
    ExportChoices choices;
    // Placement files for the placement presets, read when the export runs.
    std::vector<std::string> placementFiles;
};

// The export the kept choices make, before any column is changed: for the
// window's own defaults and the tests.
[[nodiscard]] ExportRequest RequestFromChoices(const ExportChoices& choices, int refColumn);

class ExportDialog : public QDialog {
    Q_OBJECT

  public:
    ExportDialog(const CellTable& table, const ExportChoices& choices, int refColumn,
                 QWidget* parent = nullptr);

    // The export as the widgets hold it now.
    [[nodiscard]] ExportRequest Request() const;
    // How many rows the preview shows at most.
    static constexpr int kPreviewRows = 20;

  private:
    void LoadPreset();
    void ShowSource();
    void ChooseSource(int index);
    void Preview();
    void AddPlacementFile();

    const CellTable& table_;
    int refColumn_ = 0;
    std::vector<ExportColumn> columns_;  // by the index each list item keeps
    QComboBox* preset_ = nullptr;
    QListWidget* columnList_ = nullptr;
    QComboBox* source_ = nullptr;  // the selected column's table column
    QCheckBox* exclude_ = nullptr;
    QLineEdit* excludeRefs_ = nullptr;
    QComboBox* order_ = nullptr;
    QSpinBox* refsPerRow_ = nullptr;
    QCheckBox* byteOrderMark_ = nullptr;
    QCheckBox* guardFormulas_ = nullptr;
    QLineEdit* rotationOffsets_ = nullptr;
    QTableWidget* preview_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* placementLabel_ = nullptr;
    std::vector<std::string> placementFiles_;
    std::vector<PlacementFile> placements_;
    bool loading_ = false;
};

using ExportDialogHook = std::function<std::optional<ExportRequest>(
    const CellTable& table, const ExportChoices& choices, int refColumn)>;
// Replaces the hook (an empty hook brings back the real dialog); gives the
// one it replaced.
ExportDialogHook SetExportDialogHook(ExportDialogHook hook);

// Shows the dialog; the export chosen, or nothing for a cancel.
[[nodiscard]] std::optional<ExportRequest> AskExport(const CellTable& table,
                                                     const ExportChoices& choices, int refColumn,
                                                     QWidget* parent);

}  // namespace tallovar

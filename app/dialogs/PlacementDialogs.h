#pragma once
// The window's placement commands: File > Import > Placement File… (a file
// and the units, then one message) and Tools > Check Against Placement… (one
// or more files, then a report dialog with a Copy button and Save as text).
// The questions and the report go through hooks, so tests answer them
// without a modal window.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "core/collate/DoNotFit.h"
#include "core/placement/PlacementImport.h"
#include "core/table/CellTable.h"

class QWidget;

namespace tallovar {

// "Placement files (*.pos *.csv *.txt *.mnt *.mnb)" and "All files (*)".
[[nodiscard]] QString PlacementFileFilter();

struct PlacementImportAnswer {
    // (A constructor, so that answers written as {path, units} need no unit.)
    explicit PlacementImportAnswer(QString path_,
                                   PlacementUnits units_ = PlacementUnits::Millimetres,
                                   PlacementReadOptions read_ = {})
        : path(std::move(path_)), units(units_), read(read_) {}
    QString path;
    PlacementUnits units = PlacementUnits::Millimetres;
    PlacementReadOptions read;  // a unit for the file's numbers that carry none
};

struct PlacementHooks {
    // The import's file and units; nothing for a cancel.
    std::function<std::optional<PlacementImportAnswer>(const QString& folder)> importFile;
    // The check's files (several at once); empty for a cancel.
    std::function<QStringList(const QString& folder)> checkFiles;
    // Shows the check's report text.
    std::function<void(const QString& report)> showReport;
};

// Replaces the hooks (empty members bring back the real dialogs); gives the
// ones they replaced.
PlacementHooks SetPlacementHooks(PlacementHooks hooks);

// Asks for the file and the units, imports it into the table with the
// reference column given, and shows the one message (a refusal changes
// nothing). tableChanged runs after any change. Returns the chosen file, if
// any, for the window's last folder.
std::optional<QString> RunImportPlacement(QWidget* parent, const QString& folder, CellTable& table,
                                          int refColumn, const std::function<void()>& tableChanged);

// Asks for the placement files and shows the check's report; the table does
// not change. Rows the rule marks count as not placed when it is on. Returns
// the first chosen file, if any.
std::optional<QString> RunCheckPlacement(QWidget* parent, const QString& folder,
                                         const CellTable& table, int refColumn,
                                         const DoNotFitRule& doNotFit);

}  // namespace tallovar

#pragma once
// The window's placement commands: File > Import > Placement File… and
// Tools > Check Against Placement…. Each asks in one dialog for everything it
// uses (the files, the reference column, the units of the import, the
// do-not-fit words and columns of the check), then shows one message (the
// import) or a report dialog with a Copy button and Save as text (the check).
// The dialog and the report go through hooks, so tests answer them without a
// modal window.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "app/dialogs/FileDialogs.h"
#include "core/collate/DoNotFit.h"
#include "core/placement/PlacementImport.h"
#include "core/table/CellTable.h"

class QWidget;

namespace tallovar {

// "Placement files (*.pos *.csv *.txt *.mnt *.mnb)" and "All files (*)".
[[nodiscard]] QString PlacementFileFilter();

// The check report's Save as text: a .txt file, asking before replacing one.
[[nodiscard]] FileDialog ReportTextDialog();

enum class PlacementCommand { Import, Check };

// What a placement command runs with; its dialog shows every one.
struct PlacementChoices {
    QStringList files;  // the import's one file, or the check's side files
    int refColumn = 0;
    PlacementUnits units = PlacementUnits::Millimetres;  // the import's
    PlacementReadOptions read;  // the import's: a unit for the file's numbers that carry none
    // The check's: rows it marks are parts that must not be placed.
    DoNotFitRule doNotFit{.words = DefaultDoNotFitWords(), .columns = {}, .anyColumn = false};
};

// The reference column proposed for the table: the one row 1 names as the
// references' ("Ref", "Designator", "Part", ...) when the header flag is on,
// else toolbarColumn; why, in words, goes to `why` when given.
[[nodiscard]] int ProposedReferenceColumn(const CellTable& table, int toolbarColumn,
                                          QString* why = nullptr);

struct PlacementHooks {
    // The dialog: the proposed choices in, the chosen ones out; nothing for a
    // cancel.
    std::function<std::optional<PlacementChoices>(
        PlacementCommand command, const PlacementChoices& proposed, const QString& folder)>
        ask;
    // Shows the check's report text.
    std::function<void(const QString& report)> showReport;
};

// Replaces the hooks (empty members bring back the real dialogs); gives the
// ones they replaced.
PlacementHooks SetPlacementHooks(PlacementHooks hooks);

// Asks for the choices (starting from proposed), imports the file into the
// table and shows the one message (a refusal changes nothing). tableChanged
// runs after any change. Gives the choices made, for the settings file and
// the last folder; nothing for a cancel.
std::optional<PlacementChoices> RunImportPlacement(QWidget* parent, const QString& folder,
                                                   CellTable& table,
                                                   const PlacementChoices& proposed,
                                                   const std::function<void()>& tableChanged);

// Asks for the choices and shows the check's report; the table does not
// change. Gives the choices made; nothing for a cancel.
std::optional<PlacementChoices> RunCheckPlacement(QWidget* parent, const QString& folder,
                                                  const CellTable& table,
                                                  const PlacementChoices& proposed);

}  // namespace tallovar

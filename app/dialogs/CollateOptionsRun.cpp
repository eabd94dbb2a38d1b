// The main window's collate with options: Edit > Collate with Options... asks
// for the options and keeps them in the settings file; the toolbar button and
// Ctrl+Shift+L run the collate again with the kept ones. The findings go to
// the report dock, the counts to the status line.

#include <QStatusBar>
#include <algorithm>

#include "app/dialogs/CollateOptionsDialog.h"
#include "app/grid/StringGrid.h"
#include "app/window/Messages.h"
#include "app/window/ReportDock.h"
#include "app/window/TableChange.h"
#include "app/window/Unit1.h"
#include "core/collate/CollateFindings.h"

namespace tallovar {

void TForm1::CollateWithOptions1Click() {
    RunCommand([this] {
        SettingsStep settings = settingsFile_.Begin();
        const std::optional<CollateOptions> chosen =
            AskCollateOptions(table_, settings.CollateChoices(), this);
        if (!chosen) return;
        settings.KeepCollateChoices(*chosen);
        settings.Commit();
        CollateWithOptions(*chosen);
    });
}

void TForm1::CollateAgain1Click() {
    RunCommand([this] { CollateWithOptions(settingsFile_.Begin().CollateChoices()); });
}

void TForm1::CollateWithOptions(const CollateOptions& options) {
    CollateReport report;
    std::optional<std::string> message;
    RunUndoable("Collate with Options", [&] {
        message =
            RunTableChange([this] { TableChanged(); },
                           [&] { return tallovar::CollateWithOptions(table_, options, report); });
    });
    if (message) {
        ShowMessage(*message);
        return;
    }
    // The result has the quantity in column 0, the other columns one to the
    // right.
    // Kept in the order they are scrolled to last: the first key, the other
    // keys, the reference column.
    reportColumns_.clear();
    for (const int key : options.keyColumns)
        reportColumns_.push_back(key + 1);
    reportColumns_.push_back(options.refColumn + 1);
    ShowCollateReport(report);
}

void TForm1::ShowCollateReport(const CollateReport& report) {
    if (reportDock_ == nullptr) {
        reportDock_ = new ReportDock(this);
        reportDock_->SetRowChosen([this](int row) { SelectResultRow(row); });
        addDockWidget(Qt::BottomDockWidgetArea, reportDock_);
    }
    const CommandOutcome outcome = CollateOutcome(report);
    reportDock_->ShowReport(outcome);
    reportDock_->show();
    statusBar()->showMessage(QString::fromStdString(outcome.summary));
}

void TForm1::SelectResultRow(int row) {
    if (row < 1 || row >= table_.RowCount()) return;
    table_.SetSelection(GridRect{0, row, std::max(table_.UsedWidth() - 1, 0), row});
    TableChanged();
    // The row is shown with its reference and key cells: each is scrolled to
    // in turn, the first key last, so that it is always in view and the
    // others are too when they fit beside it.
    const QAbstractItemModel* model = StringGrid1->model();
    for (auto column = reportColumns_.rbegin(); column != reportColumns_.rend(); ++column)
        StringGrid1->scrollTo(model->index(row, std::min(*column, model->columnCount() - 1)));
}

}  // namespace tallovar

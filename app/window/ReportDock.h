#pragma once
// The findings of the last collate with options, in a closable dock: one line
// each (conflicts, near-duplicate keys, doubled references, rows without a
// reference or key, ranges not written out, quantities not used). Choosing a
// line asks for the row it concerns to be selected.

#include <QDockWidget>
#include <functional>

#include "core/collate/OptionsCollate.h"

class QListWidget;

namespace tallovar {

class ReportDock : public QDockWidget {
    Q_OBJECT

  public:
    explicit ReportDock(QWidget* parent = nullptr);

    // Lists the report's findings; a finding about a row points at the row
    // of its group after the collate.
    void ShowReport(const CollateReport& report);
    // Called with the table row of a chosen finding.
    void SetRowChosen(std::function<void(int row)> chosen) { chosen_ = std::move(chosen); }
    [[nodiscard]] QListWidget* Findings() const { return list_; }

  private:
    QListWidget* list_ = nullptr;
    std::function<void(int row)> chosen_;
};

// The counts for the status line: "142 rows in, 63 groups, 140 parts, ...".
[[nodiscard]] QString ReportCounts(const CollateReport& report);

}  // namespace tallovar

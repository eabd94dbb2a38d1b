#pragma once
// The findings of the last collate with options, in a closable dock: one line
// each (conflicts, near-duplicate keys, doubled references, rows without a
// reference or key, ranges not written out, quantities not used). Choosing a
// line asks for the row it concerns to be selected. The report belongs to the
// table it was made on: once the table changes, it is greyed and says so.

#include <QDockWidget>
#include <functional>

#include "core/table/CommandOutcome.h"

class QLabel;
class QListWidget;

namespace tallovar {

class ReportDock : public QDockWidget {
    Q_OBJECT

  public:
    explicit ReportDock(QWidget* parent = nullptr);

    // Lists the findings, each after the title of its kind; a finding about
    // a row points at the row of its group after the collate.
    void ShowReport(const CommandOutcome& outcome);
    // Called with the table row of a chosen finding.
    void SetRowChosen(std::function<void(int row)> chosen) { chosen_ = std::move(chosen); }
    [[nodiscard]] QListWidget* Findings() const { return list_; }

    // The table changed since the report: the findings are greyed and no
    // longer chosen, and a line above them says why. ShowReport undoes it.
    void MarkStale();
    [[nodiscard]] bool IsStale() const { return stale_; }

  private:
    QListWidget* list_ = nullptr;
    QLabel* staleNote_ = nullptr;
    bool stale_ = false;
    std::function<void(int row)> chosen_;
};

}  // namespace tallovar

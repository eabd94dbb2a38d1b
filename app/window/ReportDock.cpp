/*
 * Fills a list from a collate outcome, each item carrying its result row under a user role, and
 * passes a chosen item's row to the callback set by SetRowChosen. MarkStale disables the list and
 * shows a note. The next ShowReport hides the note, clears the list and fills it again. While the
 * report is stale, activations are ignored as well.
 */
#include "app/window/ReportDock.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <string_view>

namespace tallovar {

namespace {

constexpr int kRowRole = Qt::UserRole;
// Findings of one kind listed at the most; a million-row list must not make a
// million-line panel.
constexpr std::size_t kMaxPerKind = 500;

// Findings hold 8-bit local text; passing the size means the view need not end in a null.
QString Text(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ReportDock::ReportDock(QWidget* parent) : QDockWidget(QStringLiteral("Collate Report"), parent) {
    setObjectName(QStringLiteral("ReportDock"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    staleNote_ = new QLabel(QStringLiteral("The table changed since this report."), body);
    staleNote_->setObjectName(QStringLiteral("StaleNote"));
    staleNote_->setVisible(false);
    staleNote_->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(staleNote_);
    list_ = new QListWidget(body);
    list_->setObjectName(QStringLiteral("Findings"));
    layout->addWidget(list_);
    setWidget(body);
    // Row 0 marks lines that point at no row (the "more" line and "Nothing to report"), so those
    // lines never reach the callback.
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = item->data(kRowRole).toInt();
        if (row > 0 && !stale_ && chosen_) chosen_(row);
    });
    // A single click re-emits itemActivated, so one click is enough to choose a finding.
    connect(list_, &QListWidget::itemClicked, list_, &QListWidget::itemActivated);
}

void ReportDock::MarkStale() {
    // Calls after the first change nothing.
    if (stale_) return;
    stale_ = true;
    staleNote_->setVisible(true);
    list_->setEnabled(false);
    setWindowTitle(QStringLiteral("Collate Report (the table changed since this report)"));
}

void ReportDock::ShowReport(const CommandOutcome& outcome) {
    stale_ = false;
    staleNote_->setVisible(false);
    staleNote_->setContentsMargins(4, 2, 4, 2);
    list_->setEnabled(true);
    setWindowTitle(QStringLiteral("Collate Report"));
    list_->clear();
    auto add = [this](const QString& text, int row) {
        auto* item = new QListWidgetItem(text, list_);
        item->setData(kRowRole, row);
    };
    // Lists the first findings of each kind, then how many more there are.
    for (const FindingRun& run : FindingsByKind(outcome)) {
        for (std::size_t i = 0; i < run.findings.size() && i < kMaxPerKind; ++i)
            add(Text(run.kind) + QStringLiteral(": ") + Text(run.findings[i].text),
                run.findings[i].resultRow);
        // For example, 730 doubled references give 500 lines followed by "... and 230 more".
        if (run.findings.size() > kMaxPerKind)
            add(QStringLiteral("... and %1 more").arg(run.findings.size() - kMaxPerKind), 0);
    }
    if (list_->count() == 0) add(QStringLiteral("Nothing to report"), 0);
}

}  // namespace tallovar

#include "app/window/ReportDock.h"

#include <QListWidget>
#include <string_view>

namespace tallovar {

namespace {

constexpr int kRowRole = Qt::UserRole;
// Findings of one kind listed at the most; a million-row list must not make a
// million-line panel.
constexpr std::size_t kMaxPerKind = 500;

QString Text(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ReportDock::ReportDock(QWidget* parent) : QDockWidget(QStringLiteral("Collate Report"), parent) {
    setObjectName(QStringLiteral("ReportDock"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Findings"));
    setWidget(list_);
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = item->data(kRowRole).toInt();
        if (row > 0 && chosen_) chosen_(row);
    });
    connect(list_, &QListWidget::itemClicked, list_, &QListWidget::itemActivated);
}

void ReportDock::ShowReport(const CommandOutcome& outcome) {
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
        if (run.findings.size() > kMaxPerKind)
            add(QStringLiteral("... and %1 more").arg(run.findings.size() - kMaxPerKind), 0);
    }
    if (list_->count() == 0) add(QStringLiteral("Nothing to report"), 0);
}

}  // namespace tallovar

#include "app/window/ReportDock.h"

#include <QListWidget>

namespace tallovar {

namespace {

constexpr int kRowRole = Qt::UserRole;
// Findings of one kind listed at the most; a million-row list must not make a
// million-line panel.
constexpr int kMaxPerKind = 500;

QString Text(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

QString Listed(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items)
        list << Text(item);
    return list.join(QLatin1Char(' '));
}

int ResultRow(const CollateReport& report, int row) {
    return row >= 0 && static_cast<std::size_t>(row) < report.resultRowOf.size()
               ? report.resultRowOf[static_cast<std::size_t>(row)]
               : 0;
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

void ReportDock::ShowReport(const CollateReport& report) {
    list_->clear();
    auto add = [this](const QString& text, int row) {
        auto* item = new QListWidgetItem(text, list_);
        item->setData(kRowRole, row);
    };
    // Lists the first findings of a kind, then how many more there are.
    auto addEach = [&](const auto& items, auto&& line) {
        int shown = 0;
        for (const auto& item : items) {
            if (shown++ == kMaxPerKind) {
                add(QStringLiteral("... and %1 more").arg(items.size() - kMaxPerKind), 0);
                break;
            }
            line(item);
        }
    };
    addEach(report.conflicts, [&](const Conflict& c) {
        addEach(c.columns, [&](const ConflictColumn& column) {
            QStringList values;
            for (const ConflictValue& v : column.values)
                values << QStringLiteral("'%1' (%2)").arg(Text(v.value), Listed(v.refs));
            add(QStringLiteral("Conflict in %1, column %2: %3")
                    .arg(Text(c.key))
                    .arg(column.column)
                    .arg(values.join(QStringLiteral(", "))),
                c.resultRow);
        });
    });
    addEach(report.referenceClasses, [&](const ReferenceClasses& found) {
        add(QStringLiteral("%1 %2: %3")
                .arg(report.splitByReferenceClass ? QStringLiteral("Split by reference class:")
                                                  : QStringLiteral("Reference classes merged:"),
                     Text(found.key), Listed(found.classes)),
            0);
    });
    addEach(report.nearDuplicateKeys, [&](const std::vector<std::string>& keys) {
        QStringList list;
        for (const std::string& key : keys)
            list << Text(key);
        add(QStringLiteral("Near-duplicate keys: %1").arg(list.join(QStringLiteral(" = "))), 0);
    });
    if (!report.duplicateReferences.empty())
        add(QStringLiteral("Doubled references, kept once: %1")
                .arg(Listed(report.duplicateReferences)),
            0);
    if (!report.doNotFit.empty())
        add(QStringLiteral("Do not fit: %1").arg(Listed(report.doNotFit)), 0);
    addEach(report.rowsWithoutReference, [&](int row) {
        add(QStringLiteral("Row %1 has no reference").arg(row), ResultRow(report, row));
    });
    addEach(report.rowsWithoutKey, [&](int row) {
        add(QStringLiteral("Row %1 has no key").arg(row), ResultRow(report, row));
    });
    addEach(report.rangesNotExpanded, [&](const std::string& range) {
        add(QStringLiteral("Range not written out: %1").arg(Text(range)), 0);
    });
    addEach(report.quantityNotes, [&](const QuantityNote& note) {
        add(note.kind == QuantityNote::Kind::Mismatch
                ? QStringLiteral("Row %1: quantity %2 but %3 references")
                      .arg(note.row)
                      .arg(Text(note.text))
                      .arg(note.references)
                : QStringLiteral("Row %1: quantity '%2' is no count")
                      .arg(note.row)
                      .arg(Text(note.text)),
            ResultRow(report, note.row));
    });
    if (list_->count() == 0) add(QStringLiteral("Nothing to report"), 0);
}

QString ReportCounts(const CollateReport& report) {
    return QStringLiteral(
               "%1 rows in, %2 groups, %3 parts, %4 do not fit, %5 conflicts, %6 "
               "near-duplicate keys, %7 doubled references")
        .arg(report.rowsIn)
        .arg(report.groups)
        .arg(report.parts)
        .arg(report.doNotFit.size())
        .arg(report.conflicts.size())
        .arg(report.nearDuplicateKeys.size())
        .arg(report.duplicateReferences.size());
}

}  // namespace tallovar

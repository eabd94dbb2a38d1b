/*
 * Runs the two placement commands. Ask shows a PlacementChoicesDialog, or calls the hooks' ask
 * function when one is set. RunImportPlacement then imports the first chosen file through
 * RunTableChange and shows one message. RunCheckPlacement checks every chosen file under a busy
 * cursor, then shows either the refusal or the report through ShowReport. The hooks live in one
 * function-local static that SetPlacementHooks swaps. Paths go to the core as file-system bytes
 * through ToPath, and the core's text comes back through Local.
 */
#include "app/dialogs/PlacementDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

#include "app/dialogs/PlacementChoicesDialog.h"
#include "app/window/BusyCursor.h"
#include "app/window/Clipboard.h"
#include "app/window/Messages.h"
#include "app/window/TableChange.h"
#include "core/collate/CollateOptionsText.h"
#include "core/io/FileIO.h"
#include "core/placement/PlacementCheckFiles.h"
#include "core/placement/ReferenceColumn.h"

namespace tallovar {

namespace {

PlacementHooks& Hooks() {
    // Created on first use and shared by Ask, ShowReport and SetPlacementHooks.
    static PlacementHooks hooks;
    return hooks;
}

// Paths travel through the core as the file system's bytes.
std::string ToPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString Local(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<PlacementChoices> Ask(QWidget* parent, PlacementCommand command,
                                    const CellTable& table, const PlacementChoices& proposed,
                                    const QString& folder) {
    // A hook gets only the command, the proposal and the folder, not the table.
    if (Hooks().ask) return Hooks().ask(command, proposed, folder);
    PlacementChoicesDialog dialog(command, table, proposed, folder, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // Choices can still give nothing, and callers treat that as a cancel.
    return dialog.Choices();
}

// Save as text: asks before replacing a file, as every export does.
void SaveReportText(QWidget* parent, const QString& report) {
    // Static, so one FileDialog value lives across reports. The path written is read from its
    // FileName once Execute returns true.
    static FileDialog chooser = ReportTextDialog();
    if (!Execute(chooser, parent)) return;
    RunCommand(
        [&] { WriteFileSafely(ToPath(chooser.FileName), report.toLocal8Bit().toStdString()); });
}

// The report in a dialog of its own: the text, Copy, Save as text, Close.
void ShowReport(QWidget* parent, const QString& report) {
    if (Hooks().showReport) {
        Hooks().showReport(report);
        return;
    }
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PlacementReport"));
    dialog.setWindowTitle(QStringLiteral("Check Against Placement"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(report, &dialog);
    text->setReadOnly(true);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    QPushButton* save =
        buttons->addButton(QStringLiteral("&Save as text…"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The lambdas capture report and dialog by reference. This holds because exec() keeps this
    // frame alive until the dialog closes.
    QObject::connect(copy, &QPushButton::clicked,
                     [&] { SetClipboardText(report.toLocal8Bit().toStdString()); });
    QObject::connect(save, &QPushButton::clicked, [&] { SaveReportText(&dialog, report); });
    dialog.resize(640, 420);
    dialog.exec();
}

// The options the check ran with, first in its report, so that two reports
// of one list can be told apart.
QString CheckOptionsLine(const CellTable& table, const PlacementChoices& choices) {
    // With refColumn 3, a header row naming it "Designator" and no active rule, this gives
    // "Reference column 3 (Designator); no do-not-fit rule.\n".
    QString line = QStringLiteral("Reference column %1").arg(choices.refColumn);
    if (table.FirstRowIsHeader() && table.RowCount() > 1 &&
        !table.CellView(choices.refColumn, 1).empty())
        line += QStringLiteral(" (%1)").arg(Local(table.CellView(choices.refColumn, 1)));
    if (choices.doNotFit.Active())
        line += QStringLiteral("; do-not-fit words %1 in columns %2")
                    .arg(Local(DoNotFitWordsText(choices.doNotFit)),
                         Local(DoNotFitColumnsText(choices.doNotFit)));
    else
        line += QStringLiteral("; no do-not-fit rule");
    return line + QStringLiteral(".\n");
}

}  // namespace

FileDialog ReportTextDialog() {
    return {.Name = QStringLiteral("SaveReportDialog"),
            .DialogMode = FileDialog::Mode::Save,
            .Filter = QStringLiteral("Text *.txt (*.txt *.TXT)"),
            .DefaultSuffix = QStringLiteral("txt"),
            .FileName = QStringLiteral("placement-check"),
            .InitialDir = {},
            .SelectedFilter = {},
            .ConfirmOverwrite = true};
}

QString PlacementFileFilter() {
    return QStringLiteral("Placement files (*.pos *.csv *.txt *.mnt *.mnb);;All files (*)");
}

int ProposedReferenceColumn(const CellTable& table, int toolbarColumn, QString* why) {
    // A header name wins over the toolbar column. The why text tells apart a table with no header
    // row from a header row that names no reference column.
    if (const std::optional<int> named = ReferenceColumnByName(table)) {
        if (why != nullptr)
            *why = QStringLiteral("Proposed: the header row names column %1 \u201c%2\u201d.")
                       .arg(*named)
                       .arg(Local(table.CellView(*named, 1)));
        return *named;
    }
    if (why != nullptr)
        *why = table.FirstRowIsHeader()
                   ? QStringLiteral(
                         "Proposed: the toolbar's Comp Ref Idx (no column of the "
                         "header row is named Ref, Reference, Designator or Part).")
                   : QStringLiteral(
                         "Proposed: the toolbar's Comp Ref Idx (the table has no "
                         "header row: Edit > First Row Is Header).");
    return toolbarColumn;
}

PlacementHooks SetPlacementHooks(PlacementHooks hooks) {
    // Moves the current hooks out of the static before storing the new ones, so the caller can
    // restore them later.
    PlacementHooks old = std::move(Hooks());
    Hooks() = std::move(hooks);
    return old;
}

std::optional<PlacementChoices> RunImportPlacement(QWidget* parent, const QString& folder,
                                                   CellTable& table,
                                                   const PlacementChoices& proposed,
                                                   const std::function<void()>& tableChanged) {
    std::optional<PlacementChoices> choices =
        Ask(parent, PlacementCommand::Import, table, proposed, folder);
    // A missing choice and an empty file list both end the command unchanged.
    if (!choices || choices->files.isEmpty()) return std::nullopt;
    PlacementImportReport report;
    const std::optional<std::string> refused = RunTableChange(tableChanged, [&] {
        return ImportPlacementFile(table, ToPath(choices->files.front()), choices->refColumn,
                                   choices->units, report, choices->read);
    });
    // RunTableChange gives the refusal text when there is one. Otherwise the message is the report
    // that the import filled in.
    ShowMessage(refused ? *refused : FormatPlacementImportReport(report));
    // Given even after a refusal, so the caller can still keep the choices made.
    return choices;
}

std::optional<PlacementChoices> RunCheckPlacement(QWidget* parent, const QString& folder,
                                                  const CellTable& table,
                                                  const PlacementChoices& proposed) {
    std::optional<PlacementChoices> choices =
        Ask(parent, PlacementCommand::Check, table, proposed, folder);
    if (!choices || choices->files.isEmpty()) return std::nullopt;
    std::vector<std::string> files;
    for (const QString& path : choices->files)
        files.push_back(ToPath(path));
    PlacementCheckOptions options{.refColumn = choices->refColumn};
    // An inactive rule is left out, so options keep their own default do-not-fit setting.
    if (choices->doNotFit.Active()) options.doNotFit = choices->doNotFit;
    std::optional<PlacementCheckResult> result;
    {
        // The inner scope ends the busy cursor before any message or report dialog opens.
        const BusyCursor busy;
        result = CheckPlacementFiles(table, options, files);
    }
    // A refusal is shown as a message instead of the report, and the choices are still given back.
    if (result->outcome.refusal) {
        ShowMessage(*result->outcome.refusal);
        return choices;
    }
    ShowReport(parent, CheckOptionsLine(table, *choices) + Local(result->outcome.summary));
    return choices;
}

}  // namespace tallovar

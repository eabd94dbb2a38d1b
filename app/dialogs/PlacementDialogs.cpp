#include "app/dialogs/PlacementDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

#include "app/window/BusyCursor.h"
#include "app/window/Clipboard.h"
#include "app/window/Messages.h"
#include "app/window/TableChange.h"
#include "core/io/FileIO.h"
#include "core/placement/PlacementCheckFiles.h"

namespace tallovar {

namespace {

PlacementHooks& Hooks() {
    static PlacementHooks hooks;
    return hooks;
}

// Paths travel through the core as the file system's bytes.
std::string ToPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// What the units question offers: the numbers written, and for files that
// do not say their unit, the unit to read them in.
struct UnitsChoice {
    QString label;
    PlacementUnits units;
    std::optional<LengthUnit> fileUnit;
};
const UnitsChoice kUnitsChoices[] = {
    {QStringLiteral("Millimetres (at most four decimals)"), PlacementUnits::Millimetres, {}},
    {QStringLiteral("As in the file"), PlacementUnits::AsIs, {}},
    {QStringLiteral("Millimetres, the file's numbers read as inches"), PlacementUnits::Millimetres,
     LengthUnit::Inch},
    {QStringLiteral("Millimetres, the file's numbers read as mils"), PlacementUnits::Millimetres,
     LengthUnit::Mil},
};

std::optional<PlacementImportAnswer> AskImportFile(QWidget* parent, const QString& folder) {
    if (Hooks().importFile) return Hooks().importFile(folder);
    const QString path = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Import Placement File"), folder, PlacementFileFilter());
    if (path.isEmpty()) return std::nullopt;
    // The choice made last is offered first.
    static int lastChoice = 0;
    QStringList labels;
    for (const UnitsChoice& choice : kUnitsChoices)
        labels << choice.label;
    bool ok = false;
    const QString units = QInputDialog::getItem(parent, QStringLiteral("Placement units"),
                                                QStringLiteral("Coordinates and rotation:"), labels,
                                                lastChoice, false, &ok);
    if (!ok) return std::nullopt;
    lastChoice = std::max(0, static_cast<int>(labels.indexOf(units)));
    const UnitsChoice& choice = kUnitsChoices[lastChoice];
    return PlacementImportAnswer{path, choice.units, PlacementReadOptions{.unit = choice.fileUnit}};
}

QStringList AskCheckFiles(QWidget* parent, const QString& folder) {
    if (Hooks().checkFiles) return Hooks().checkFiles(folder);
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Check Against Placement"), folder,
                                         PlacementFileFilter());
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
    QObject::connect(copy, &QPushButton::clicked,
                     [&] { SetClipboardText(report.toLocal8Bit().toStdString()); });
    QObject::connect(save, &QPushButton::clicked, [&] {
        const QString path = QFileDialog::getSaveFileName(
            &dialog, QStringLiteral("Save report"), QString(), QStringLiteral("Text (*.txt)"));
        if (!path.isEmpty())
            RunCommand([&] { WriteFileSafely(ToPath(path), report.toLocal8Bit().toStdString()); });
    });
    dialog.resize(640, 420);
    dialog.exec();
}

}  // namespace

QString PlacementFileFilter() {
    return QStringLiteral("Placement files (*.pos *.csv *.txt *.mnt *.mnb);;All files (*)");
}

PlacementHooks SetPlacementHooks(PlacementHooks hooks) {
    PlacementHooks old = std::move(Hooks());
    Hooks() = std::move(hooks);
    return old;
}

std::optional<QString> RunImportPlacement(QWidget* parent, const QString& folder, CellTable& table,
                                          int refColumn,
                                          const std::function<void()>& tableChanged) {
    const std::optional<PlacementImportAnswer> answer = AskImportFile(parent, folder);
    if (!answer) return std::nullopt;
    PlacementImportReport report;
    const std::optional<std::string> refused = RunTableChange(tableChanged, [&] {
        return ImportPlacementFile(table, ToPath(answer->path), refColumn, answer->units, report,
                                   answer->read);
    });
    ShowMessage(refused ? *refused : FormatPlacementImportReport(report));
    return answer->path;
}

std::optional<QString> RunCheckPlacement(QWidget* parent, const QString& folder,
                                         const CellTable& table, int refColumn,
                                         const DoNotFitRule& doNotFit) {
    const QStringList paths = AskCheckFiles(parent, folder);
    if (paths.isEmpty()) return std::nullopt;
    std::vector<std::string> files;
    for (const QString& path : paths)
        files.push_back(ToPath(path));
    PlacementCheckOptions options{.refColumn = refColumn};
    if (doNotFit.Active()) options.doNotFit = doNotFit;
    std::optional<PlacementCheckResult> result;
    {
        const BusyCursor busy;
        result = CheckPlacementFiles(table, options, files);
    }
    if (result->outcome.refusal) {
        ShowMessage(*result->outcome.refusal);
        return paths.front();
    }
    const std::string& text = result->outcome.summary;
    ShowReport(parent, QString::fromLocal8Bit(text));
    return paths.front();
}

}  // namespace tallovar

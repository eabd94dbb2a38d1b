/*
 * Compares the table with another parts list, and merges several board lists into the table, each
 * through a dialog or a test hook. RunCompareWith gets a path from the hook or a file dialog and
 * reads it through ReadList. It compares the table with it and shows the report in a modal dialog
 * with a by-reference table, a by-part table, a kind filter, Copy and Save as CSV. RunMergeBoards
 * asks for board files through AskBoards, which can preview a merge, then reads them all and puts
 * the merged list in place of the table through RunTableChange. One CompareHooks, reached through
 * Hooks(), is shared by every function here; a set member takes over the matching dialog.
 */
#include "app/dialogs/CompareDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/window/BusyCursor.h"
#include "app/window/Clipboard.h"
#include "app/window/Messages.h"
#include "app/window/TableChange.h"
#include "core/compare/CompareFindings.h"
#include "core/io/CsvWriter.h"
#include "core/io/FileIO.h"
#include "core/io/import/DelimitedImport.h"
#include "core/table/Errors.h"

namespace tallovar {

namespace {

// A function-local static: built on first use, then the one instance that SetCompareHooks writes
// and the dialogs read.
CompareHooks& Hooks() {
    static CompareHooks hooks;
    return hooks;
}

// Paths travel through the core as the file system's bytes.
std::string ToPath(const QString& path) {
    // encodeName converts with the local file-name encoding, so the core gets the bytes the file
    // system expects.
    return QFile::encodeName(path).toStdString();
}

// Builds from pointer and size rather than a terminator, since a string_view need not end in a
// null.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Shared by the Compare With open dialog and the boards dialog's Add files button.
QString ListFilter() {
    return QStringLiteral("Parts lists (*.csv *.tsv *.txt *.tab);;All files (*)");
}

// A list read as File > Import > Parts List reads it, with the automatic choices.
CellTable ReadList(const std::string& path) {
    CellTable table;
    ClearGrid(table);
    DelimitedTextSummary summary;
    // A refusal becomes an exception prefixed with the path, so a bad file stops whatever read it;
    // only the boards preview catches it, and there it goes to the message label.
    if (auto refused = ImportDelimitedFile(table, path, DelimitedTextOptions{}, summary))
        throw std::runtime_error(path + ": " + *refused);
    return table;
}

// The colour of a kind's lines: added green, removed red, changed amber,
// (un)fitted grey, spelling blue, all light enough to read black text on.
QColor KindColour(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::Added:
            return QColor(0xd4, 0xf4, 0xd4);
        case ChangeKind::Removed:
            return QColor(0xf8, 0xd0, 0xd0);
        case ChangeKind::Changed:
            return QColor(0xfc, 0xec, 0xc0);
        case ChangeKind::NotFitted:
        case ChangeKind::FittedAgain:
            return QColor(0xe0, 0xe0, 0xe0);
        case ChangeKind::SpellingOnly:
            return QColor(0xd8, 0xe8, 0xf8);
    }
    // Reached only for a value outside the enum; the invalid colour makes Item leave the default
    // background.
    return {};
}

// Cells are read-only because the flags leave out ItemIsEditable; a default QColor is invalid, so
// no colour given means no background.
QTableWidgetItem* Item(const QString& text, const QColor& colour = {}) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (colour.isValid()) item->setBackground(colour);
    return item;
}

// The lines by reference: the new value's cell coloured, the old one in its
// tooltip.
QTableWidget* ReferenceTable(QWidget* parent, const std::vector<CompareLine>& lines) {
    // Row r of the table is lines[r]; the kind filter and Shown depend on that, and the code never
    // sorts the table.
    auto* table = new QTableWidget(static_cast<int>(lines.size()), 5, parent);
    table->setObjectName(QStringLiteral("CompareByReference"));
    table->setHorizontalHeaderLabels({QStringLiteral("Change"), QStringLiteral("Reference"),
                                      QStringLiteral("Column"), QStringLiteral("Old"),
                                      QStringLiteral("New")});
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        const CompareLine& line = lines[static_cast<std::size_t>(r)];
        const QColor colour = KindColour(line.kind);
        table->setItem(r, 0, Item(QString::fromLatin1(ChangeKindName(line.kind)), colour));
        table->setItem(r, 1, Item(Text(line.ref)));
        table->setItem(r, 2, Item(Text(line.column)));
        table->setItem(r, 3, Item(Text(line.before)));
        QTableWidgetItem* after = Item(Text(line.after), colour);
        // A tooltip only when there was an old value; an added line has an empty before and gets
        // none.
        if (!line.before.empty()) after->setToolTip(QStringLiteral("was: ") + Text(line.before));
        table->setItem(r, 4, after);
    }
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeColumnsToContents();
    return table;
}

QTableWidget* PartTable(QWidget* parent, const std::vector<QuantityChange>& parts) {
    auto* table = new QTableWidget(static_cast<int>(parts.size()), 5, parent);
    table->setObjectName(QStringLiteral("CompareByPart"));
    table->setHorizontalHeaderLabels({QStringLiteral("Part"), QStringLiteral("Old qty"),
                                      QStringLiteral("New qty"), QStringLiteral("Came"),
                                      QStringLiteral("Went")});
    auto join = [](const std::vector<std::string>& refs) {
        QStringList list;
        for (const std::string& ref : refs)
            list.push_back(Text(ref));
        return list.join(QLatin1Char(' '));
    };
    for (int r = 0; r < static_cast<int>(parts.size()); ++r) {
        const QuantityChange& part = parts[static_cast<std::size_t>(r)];
        // The new quantity's colour follows its direction: 2 to 3 is coloured as Added, 3 to 1 as
        // Removed, and equal counts (references moved, same quantity) as Changed.
        const QColor colour = KindColour(part.after > part.before   ? ChangeKind::Added
                                         : part.after < part.before ? ChangeKind::Removed
                                                                    : ChangeKind::Changed);
        table->setItem(r, 0, Item(Text(part.key)));
        table->setItem(r, 1, Item(QString::number(part.before)));
        table->setItem(r, 2, Item(QString::number(part.after), colour));
        table->setItem(r, 3, Item(join(part.addedRefs)));
        table->setItem(r, 4, Item(join(part.removedRefs)));
    }
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeColumnsToContents();
    return table;
}

// The lines the filter shows, in the table's order.
std::vector<CompareLine> Shown(const std::vector<CompareLine>& lines, const QTableWidget& table) {
    std::vector<CompareLine> shown;
    for (int r = 0; r < table.rowCount(); ++r)
        if (!table.isRowHidden(r)) shown.push_back(lines[static_cast<std::size_t>(r)]);
    return shown;
}

void ShowCompare(QWidget* parent, const CompareReport& report, const QString& path) {
    // With the hook set, no dialog is built at all.
    if (Hooks().showCompare) {
        Hooks().showCompare(report);
        return;
    }
    // Computed once; the filter, Copy and Save all capture this vector by reference.
    const std::vector<CompareLine> lines = CompareLines(report);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("CompareResult"));
    dialog.setWindowTitle(QStringLiteral("Compare With ") + QFileInfo(path).fileName());
    auto* layout = new QVBoxLayout(&dialog);
    auto* summary = new QLabel(Text(CompareOutcome(report).summary), &dialog);
    summary->setWordWrap(true);
    layout->addWidget(summary);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Show:"), &dialog));
    auto* filter = new QComboBox(&dialog);
    filter->setObjectName(QStringLiteral("CompareFilter"));
    // Item data -1 means every kind; each other item carries the enum's int value, which the
    // filter compares with each line's kind.
    filter->addItem(QStringLiteral("Every change"), -1);
    for (const ChangeKind kind :
         {ChangeKind::Added, ChangeKind::Removed, ChangeKind::Changed, ChangeKind::NotFitted,
          ChangeKind::FittedAgain, ChangeKind::SpellingOnly})
        filter->addItem(QString::fromLatin1(ChangeKindName(kind)), static_cast<int>(kind));
    filterRow->addWidget(filter);
    filterRow->addStretch();
    layout->addLayout(filterRow);
    auto* tabs = new QTabWidget(&dialog);
    QTableWidget* byReference = ReferenceTable(tabs, lines);
    tabs->addTab(byReference, QStringLiteral("By reference"));
    tabs->addTab(PartTable(tabs, report.quantities), QStringLiteral("By part"));
    layout->addWidget(tabs);
    // The lambdas here capture locals by reference; those stay alive because exec() below runs the
    // dialog to its end before the function returns.
    QObject::connect(filter, &QComboBox::currentIndexChanged, [&](int) {
        const int kind = filter->currentData().toInt();
        for (int r = 0; r < byReference->rowCount(); ++r)
            byReference->setRowHidden(
                r, kind >= 0 && static_cast<int>(lines[static_cast<std::size_t>(r)].kind) != kind);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    QPushButton* save =
        buttons->addButton(QStringLiteral("&Save as CSV…"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    // The Close button has the reject role, so rejected is the signal that closes the dialog.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Copy gives the lines shown as tab-separated text, as the grid's Copy does.
    QObject::connect(copy, &QPushButton::clicked, [&] {
        std::string text;
        for (const CompareLine& line : Shown(lines, *byReference))
            text += std::string(ChangeKindName(line.kind)) + '\t' + line.ref + '\t' + line.column +
                    '\t' + line.before + '\t' + line.after + "\r\n";
        SetClipboardText(text);
    });
    QObject::connect(save, &QPushButton::clicked, [&] {
        const QString target = QFileDialog::getSaveFileName(
            &dialog, QStringLiteral("Save compare"), QString(), QStringLiteral("CSV (*.csv)"));
        if (target.isEmpty()) return;
        // SaveCsvFile's result is discarded; only the lines the filter shows are written.
        RunCommand([&] {
            (void)SaveCsvFile(CompareLinesTable(Shown(lines, *byReference)), CsvSeparator::Comma,
                              ToPath(target));
        });
    });
    dialog.resize(820, 520);
    dialog.exec();
}

// The boards dialog: a row a board (file, count, prefix), Add and Remove, and
// a preview of the first rows of the merged list.
std::optional<std::vector<BoardFile>> AskBoards(QWidget* parent, const QString& folder,
                                                const CollateOptions& options) {
    // The hook gets only the folder; it answers with the board files or nothing for a cancel.
    if (Hooks().boards) return Hooks().boards(folder);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("MergeBoards"));
    dialog.setWindowTitle(QStringLiteral("Merge Boards"));
    auto* layout = new QVBoxLayout(&dialog);
    // Three columns: the file (full path kept in UserRole), a spin box for the count, and an
    // editable prefix.
    auto* boards = new QTableWidget(0, 3, &dialog);
    boards->setObjectName(QStringLiteral("MergeBoardsList"));
    boards->setHorizontalHeaderLabels(
        {QStringLiteral("File"), QStringLiteral("Count"), QStringLiteral("Prefix")});
    boards->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(boards);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("&Add files…"), &dialog);
    auto* remove = new QPushButton(QStringLiteral("&Remove"), &dialog);
    auto* preview = new QPushButton(QStringLiteral("&Preview"), &dialog);
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    row->addWidget(preview);
    layout->addLayout(row);
    auto* shown = new QTableWidget(0, 0, &dialog);
    shown->setObjectName(QStringLiteral("MergeBoardsPreview"));
    layout->addWidget(shown);
    auto* message = new QLabel(&dialog);
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    // Reads the rows back as BoardFiles in list order, taking the full path from UserRole rather
    // than the shown file name, and a count of 1 for a row with no spin box. Used by Preview and
    // after Ok.
    auto chosen = [&] {
        std::vector<BoardFile> files;
        for (int r = 0; r < boards->rowCount(); ++r) {
            const auto* count = qobject_cast<QSpinBox*>(boards->cellWidget(r, 1));
            files.push_back(BoardFile{ToPath(boards->item(r, 0)->data(Qt::UserRole).toString()),
                                      count ? count->value() : 1,
                                      boards->item(r, 2)->text().toStdString()});
        }
        return files;
    };
    QObject::connect(add, &QPushButton::clicked, [&] {
        const QStringList paths =
            QFileDialog::getOpenFileNames(&dialog, QStringLiteral("Boards"), folder, ListFilter());
        for (const QString& path : paths) {
            const int r = boards->rowCount();
            boards->insertRow(r);
            // Only the file name is shown; the full path goes to UserRole and the tooltip.
            auto* file = new QTableWidgetItem(QFileInfo(path).fileName());
            file->setData(Qt::UserRole, path);
            file->setToolTip(path);
            file->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            boards->setItem(r, 0, file);
            auto* count = new QSpinBox(boards);
            // A board is counted at least once, at most a million times.
            count->setRange(1, 1'000'000);
            boards->setCellWidget(r, 1, count);
            // The prefix starts as DefaultBoardPrefix of the path and can be edited in the cell.
            boards->setItem(r, 2, new QTableWidgetItem(Text(DefaultBoardPrefix(ToPath(path)))));
        }
    });
    QObject::connect(remove, &QPushButton::clicked, [&] {
        // currentRow is -1 with no current row, and then nothing is removed.
        if (boards->currentRow() >= 0) boards->removeRow(boards->currentRow());
    });
    QObject::connect(preview, &QPushButton::clicked, [&] {
        const BusyCursor busy;
        // Read or merge errors go to the message label and leave the dialog open.
        try {
            std::vector<Board> read;
            for (const BoardFile& file : chosen())
                read.push_back(Board{file.prefix, file.count, ReadList(file.path)});
            CellTable merged;
            BoardMergeReport report;
            if (auto refused = MergeBoards(read, options, merged, report)) {
                message->setText(Text(*refused));
                return;
            }
            // Row 1 of the merged table holds the headings and data starts at row 2, so rows is
            // the last row index shown. With a RowCount of 10, rows is 9 and rows 2 to 9 give 8
            // preview rows. With 100, rows is 50 and 49 rows show. With 1, rows is 0 and the
            // preview is empty.
            const int rows = std::min(merged.RowCount() - 1, 50);
            const int cols = merged.UsedWidth();
            shown->clear();
            shown->setRowCount(std::max(rows - 1, 0));
            shown->setColumnCount(cols);
            for (int c = 0; c < cols; ++c)
                shown->setHorizontalHeaderItem(c,
                                               new QTableWidgetItem(Text(merged.CellView(c, 1))));
            for (int r = 2; r <= rows; ++r)
                for (int c = 0; c < cols; ++c)
                    shown->setItem(r - 2, c, Item(Text(merged.CellView(c, r))));
            message->setText(QString::number(report.collate.groups) + QStringLiteral(" parts, ") +
                             QString::number(report.collate.parts) + QStringLiteral(" to order"));
        } catch (const std::exception& error) {
            message->setText(QString::fromStdString(ErrorBoxText(error)));
        }
    });
    dialog.resize(760, 560);
    // chosen() is read after exec(), while the dialog's widgets still exist.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return chosen();
}

}  // namespace

// Moves the current hooks out before replacing them and returns them, so a test can put them back.
CompareHooks SetCompareHooks(CompareHooks hooks) {
    CompareHooks old = std::move(Hooks());
    Hooks() = std::move(hooks);
    return old;
}

std::optional<QString> RunCompareWith(QWidget* parent, const QString& folder,
                                      const CellTable& table, const CompareOptions& options) {
    const QString path = Hooks().compareFile
                             ? Hooks().compareFile(folder)
                             : QFileDialog::getOpenFileName(parent, QStringLiteral("Compare With"),
                                                            folder, ListFilter());
    // An empty path is a cancel.
    if (path.isEmpty()) return std::nullopt;
    CompareReport report;
    std::optional<std::string> refused;
    {
        const BusyCursor busy;
        const CellTable other = ReadList(ToPath(path));
        // The table is only read; it is passed as const.
        refused = CompareTables(table, other, options, report);
    }
    if (refused)
        ShowMessage(*refused);
    else
        ShowCompare(parent, report, path);
    // The path is given back even when the compare was refused.
    return path;
}

std::optional<QString> RunMergeBoards(QWidget* parent, const QString& folder, CellTable& table,
                                      const CollateOptions& options,
                                      const std::function<void()>& tableChanged) {
    const std::optional<std::vector<BoardFile>> files = AskBoards(parent, folder, options);
    // A cancel or an empty list changes nothing.
    if (!files || files->empty()) return std::nullopt;
    std::vector<Board> boards;
    {
        const BusyCursor busy;
        for (const BoardFile& file : *files)
            boards.push_back(Board{file.prefix, file.count, ReadList(file.path)});
    }
    BoardMergeReport report;
    // The merge goes into a local table, which is moved into place only when MergeBoards gives no
    // refusal.
    const std::optional<std::string> refused = RunTableChange(tableChanged, [&] {
        CellTable merged;
        auto message = MergeBoards(boards, options, merged, report);
        if (!message) table = std::move(merged);
        return message;
    });
    if (refused) ShowMessage(*refused);
    // Decodes the file-system bytes back to a QString. The first board's path is returned even
    // when the merge was refused.
    return QFile::decodeName(files->front().path.c_str());
}

}  // namespace tallovar

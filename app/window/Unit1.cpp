/*
 * The main window: it builds the menus, toolbar, grid and status line, connects each action and
 * button to a handler, and runs every command against the one table the grid shows. Commands that
 * change the table go through RunUndoable, which snapshots the table, runs the change and records
 * a history step only when the table differs; ChangeTable hands the change to RunTableChange
 * together with TableChanged. Commands with dialogs begin a settings step, read the last folder
 * and kept choices from it, and commit it when done. A cell edit in the grid becomes a step when a
 * later command or an undo calls FinishCellEdit.
 */
#include "app/window/Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/dialogs/CompareDialogs.h"
#include "app/dialogs/PlacementDialogs.h"
#include "app/grid/CellTableModel.h"
#include "app/grid/StringGrid.h"
#include "app/window/BusyCursor.h"
#include "app/window/Clipboard.h"
#include "app/window/CommandReport.h"
#include "app/window/DocumentWindow.h"
#include "app/window/FormSettings.h"
#include "app/window/MenuShortcuts.h"
#include "app/window/Messages.h"
#include "app/window/OpenFileWatch.h"
#include "app/window/RecentFilesMenu.h"
#include "app/window/RecoveryFile.h"
#include "app/window/ReportDock.h"
#include "app/window/SpinEdit.h"
#include "app/window/TableChange.h"
#include "app/window/ToolBar.h"
#include "app/window/WindowBounds.h"
#include "core/collate/Collate.h"
#include "core/io/CopyText.h"
#include "core/io/CsvWriter.h"
#include "core/io/PasteImport.h"
#include "core/io/TabFile.h"
#include "core/io/import/DelimitedImport.h"
#include "core/io/import/ImportPlan.h"
#include "core/placement/ModulePositions.h"
#include "lib/PlixUtils.h"
#include "settings/Settings.h"

namespace tallovar {

namespace {

// Paths travel through the table operations as the file system's bytes.
std::string ToPath(const QString& path) {
    // FromPath below is the inverse, so a path taken from a dialog and handed back to Qt goes
    // through the same file-name encoding both ways.
    return QFile::encodeName(path).toStdString();
}

QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The folder offered by dialogs when the settings step has kept none yet.
std::string CurrentFolder() {
    return ToPath(QDir::currentPath());
}

// The original loads (Open, Paste) read tab-delimited text, which says nothing
// of column names: the table they make has no header row, whatever the one
// before had. A refused load changed nothing, the flag included.
std::optional<std::string> LoadWithoutHeader(CellTable& table, std::optional<std::string> refused) {
    // refused holds the load's message when it refused the text; an empty optional means the table
    // was loaded.
    if (!refused) table.SetFirstRowIsHeader(false);
    return refused;
}

// What the status line adds when Paste refused a text: the plain paste reads
// tabs only, so a text of another separator is pointed at the import that
// reads it. The plan is the import's own, on the same sample.
QString PasteRefusalHint(const std::string& text) {
    // The sample is cut at kPlanSampleBytes; the second argument says whether it is the whole
    // text, e.g. true for a 200-byte clipboard when the sample limit is larger.
    const std::string_view sample = std::string_view(text).substr(0, kPlanSampleBytes);
    const ImportPlan plan = MakeImportPlan(sample, sample.size() == text.size(), {});
    // No hint when the plan finds no columns, or finds plain tab-separated text, which the plain
    // paste itself reads.
    if (plan.noColumns || (plan.separator == '\t' && !plan.aligned)) return {};
    if (plan.aligned)
        return QStringLiteral(
            "The clipboard holds space-aligned columns: use Edit > Paste "
            "Special\u2026");
    // Any separator other than a comma is worded as semicolon here.
    return QStringLiteral("The clipboard holds %1-separated text: use Edit > Paste Special\u2026")
        .arg(plan.separator == ',' ? QStringLiteral("comma") : QStringLiteral("semicolon"));
}

// The design values of the window.
constexpr int kDesignLeft = 252;
constexpr int kDesignTop = 134;
constexpr int kDesignWidth = 856;
constexpr int kDesignHeight = 513;

}  // namespace

// Gathers the settings file, the executable's path and the recovery file's name, the three places
// the window reads from and writes to.
FormEnvironment FormEnvironment::FromSystem() {
    return {tallovar::IniFileName(), QCoreApplication::applicationFilePath(),
            tallovar::RecoveryFileName()};
}

// The design position and size are set before bounds_ exists and before FormCreate restores the
// kept bounds over them.
TForm1::TForm1(FormEnvironment environment, QWidget* parent)
    : QMainWindow(parent),
      environment_(std::move(environment)),
      settingsFile_(environment_.IniFileName) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tallovar"));
    setAcceptDrops(true);
    move(kDesignLeft, kDesignTop);
    resize(kDesignWidth, kDesignHeight);
    bounds_ = new WindowBounds(this);
    BuildWidgets();
    Connect();
    // Built after BuildWidgets, since it binds the toolbar, the table and the bounds by reference.
    settings_ = std::make_unique<TFormSettings>(table_, *ToolBar1, *bounds_);
    FormCreate();
}

TForm1::~TForm1() {
    // The widgets go before the table they show: an open cell editor writes
    // into its cell as it closes.
    delete shortcuts_;
    // takeCentralWidget detaches the grid's parent widget and deletes it here, in this
    // destructor's body, before members such as table_ are destroyed; QMainWindow's own destructor
    // would run only after them.
    delete takeCentralWidget();
}

void TForm1::BuildWidgets() {
    // The menus come first: the grid is given the popup menu and the reset-widths action built
    // here.
    Menu = BuildMainMenu(this);
    setMenuBar(Menu.MainMenu1);
    Popup = BuildPopupMenu(this);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The grid is created first, so that it comes first in the tab order.
    StringGrid1 = new TStringGrid(table_, central);
    ToolBar1 = new TToolBar(central);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->SetPopupMenu(Popup.PopupMenu1);
    // The grid asks for the comparison reference column through this callback, so it always reads
    // the spin box's current value.
    StringGrid1->SetCompRefIndexSource([this] { return ToolBar1->CompRefSpin1->Value(); });
    layout->addWidget(ToolBar1);
    layout->addWidget(StringGrid1, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // Whether row 1 is taken for the column names: the collate, the checks
    // and the exports all leave it out of the parts, so it is always in view.
    headerStatus_ = new QLabel(QStringLiteral("First row is header"), statusBar());
    headerStatus_->setObjectName(QStringLiteral("HeaderStatus1"));
    headerStatus_->setVisible(false);
    statusBar()->addPermanentWidget(headerStatus_);
    // The first hook snapshots the table as an edit starts; the second turns that snapshot into an
    // undo step.
    StringGrid1->SetCellEditHooks([this] { CellEditStarting(); }, [this] { FinishCellEdit(); });
    StringGrid1->SetHeaderActions({Menu.ResetColumnWidths1});
    // Choosing a recent file calls OpenRecentFile with its path.
    recent_ = new RecentFilesMenu(Menu.OpenRecent1,
                                  [this](const QString& path) { OpenRecentFile(path); });
    // The watch gets the Reload action alongside the status bar.
    watch_ = new OpenFileWatch(statusBar(), Menu.Reload1);
}

void TForm1::Connect() {
    connect(Menu.Open1, &QAction::triggered, this, &TForm1::Open1Click);
    connect(Menu.Clear1, &QAction::triggered, this, &TForm1::Clear1Click);
    connect(Menu.Save1, &QAction::triggered, this, &TForm1::Save1Click);
    connect(Menu.ModulesPosition1, &QAction::triggered, this, &TForm1::ModulesPosition1Click);
    connect(Menu.PlacementFile1, &QAction::triggered, this, &TForm1::PlacementFile1Click);
    connect(Menu.CheckPlacement1, &QAction::triggered, this, &TForm1::CheckPlacement1Click);
    connect(Menu.CompareWith1, &QAction::triggered, this, &TForm1::CompareWith1Click);
    connect(Menu.MergeBoards1, &QAction::triggered, this, &TForm1::MergeBoards1Click);
    connect(Menu.Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    // Paste and Paste Special are enabled or disabled each time the Edit menu is about to show,
    // not when the clipboard changes.
    connect(Menu.Edit1, &QMenu::aboutToShow, this, &TForm1::Edit1Click);
    connect(Menu.Paste1, &QAction::triggered, this, &TForm1::Paste1Click);
    connect(Menu.Copy1, &QAction::triggered, this, &TForm1::Copy1Click);
    connect(Menu.Sort1, &QAction::triggered, this, &TForm1::Sort1Click);
    connect(Menu.CollateWithOptions1, &QAction::triggered, this, &TForm1::CollateWithOptions1Click);
    connect(Menu.CollateAgain1, &QAction::triggered, this, &TForm1::CollateAgain1Click);
    connect(Menu.README1, &QAction::triggered, this, &TForm1::README1Click);
    connect(Menu.License1, &QAction::triggered, this, &TForm1::License1Click);
    connect(Menu.About1, &QAction::triggered, this, &TForm1::About1Click);
    connect(Menu.Undo1, &QAction::triggered, this, &TForm1::Undo1Click);
    connect(Menu.Redo1, &QAction::triggered, this, &TForm1::Redo1Click);
    connect(Menu.Recover1, &QAction::triggered, this, &TForm1::Recover1Click);
    connect(Menu.ResetColumnWidths1, &QAction::triggered, this, &TForm1::ResetColumnWidths1Click);
    // The popup's Copy and the toolbar buttons below reuse the menu handlers, so each command
    // behaves the same from every place it is started.
    connect(Popup.Copy2, &QAction::triggered, this, &TForm1::Copy1Click);
    connect(Menu.ImportPartsList1, &QAction::triggered, this, &TForm1::ImportPartsList1Click);
    connect(Menu.PasteSpecial1, &QAction::triggered, this, &TForm1::PasteSpecial1Click);
    connect(Menu.ExportCsv1, &QAction::triggered, this, &TForm1::ExportCsv1Click);
    connect(Menu.ExportXlsx1, &QAction::triggered, this, &TForm1::ExportXlsx1Click);
    connect(Menu.ExportChoices1, &QAction::triggered, this, &TForm1::ExportChoices1Click);
    connect(Menu.FirstRowIsHeader1, &QAction::triggered, this, &TForm1::FirstRowIsHeader1Click);
    connect(Menu.Reload1, &QAction::triggered, this, &TForm1::Reload1Click);

    connect(ToolBar1->ToolButton5, &QToolButton::clicked, this, &TForm1::ToolButton5Click);
    connect(ToolBar1->PasteButton1, &QToolButton::clicked, this, &TForm1::Paste1Click);
    connect(ToolBar1->ModPosBtn1, &QToolButton::clicked, this, &TForm1::ModulesPosition1Click);
    connect(ToolBar1->SortButton1, &QToolButton::clicked, this, &TForm1::SortButton1Click);
    // This button runs the same handler as the Collate Again menu item.
    connect(ToolBar1->CollateOptionsButton1, &QToolButton::clicked, this,
            &TForm1::CollateAgain1Click);
    connect(ToolBar1->CopyButton1, &QToolButton::clicked, this, &TForm1::Copy1Click);
    // The grid reads the reference column at every paint.
    connect(ToolBar1->CompRefSpin1, &TSpinEdit::TextEdited, StringGrid1,
            [this] { StringGrid1->viewport()->update(); });

    // The filter also gets the Edit menu and a call of Edit1Click, the same refresh the menu runs
    // before it shows.
    shortcuts_ =
        new MenuShortcutFilter(this,
                               {Menu.Open1, Menu.Save1, Menu.Exit1, Menu.Paste1, Menu.Copy1,
                                Menu.Clear1, Menu.ModulesPosition1, Menu.Sort1, Menu.README1,
                                Menu.License1, Menu.PasteSpecial1, Menu.Undo1, Menu.Redo1},
                               Menu.Edit1, [this] { Edit1Click(); });
    // As a filter on the whole application it sees events for every widget, wherever the focus is.
    QCoreApplication::instance()->installEventFilter(shortcuts_);
}

ColumnOptions TForm1::Options() const {
    return ToolBar1->Options();
}

// Keeps the menu's check mark and the status-line label in step with the table's header flag after
// any change.
void TForm1::TableChanged() {
    StringGrid1->TableChanged();
    Menu.FirstRowIsHeader1->setChecked(table_.FirstRowIsHeader());
    headerStatus_->setVisible(table_.FirstRowIsHeader());
}

void TForm1::ShowStatus(const QString& text) {
    statusBar()->showMessage(text);
}

QString TForm1::StatusText() const {
    return statusBar()->currentMessage();
}

// A full copy of the table's contents, taken before a command so the history can compare against
// it afterwards.
UndoState TForm1::CurrentState() const {
    return UndoState{table_.Contents()};
}

bool TForm1::Record(const std::string& name, UndoState before) {
    // Holds tells whether the table still has the contents of before; if so no step is recorded,
    // the report stays, and false tells the caller that nothing changed.
    if (table_.Holds(before.Table)) return false;
    history_.Push(name, std::move(before), table_);
    UpdateUndoItems();
    // Every change of the table passes here (the collate with options shows
    // its own report afterwards), so the report never describes another table.
    ReportNoLongerTrue();
    return true;
}

bool TForm1::RunUndoable(const std::string& name, const std::function<void()>& command) {
    // A pending cell edit is recorded first, as its own step, so this command's snapshot already
    // includes it.
    FinishCellEdit();
    UndoState before = CurrentState();
    try {
        command();
    } catch (...) {
        // Work done before the error can be undone as well.
        Record(name, std::move(before));
        // The exception goes on to the caller once the partial change is recorded.
        throw;
    }
    return Record(name, std::move(before));
}

// Example: after a Paste the undo item reads "&Undo Paste"; with no step it reads "&Undo" and is
// disabled.
void TForm1::UpdateUndoItems() {
    const auto caption = [](const char* verb, const std::string& name) {
        QString text = QString::fromLatin1(verb);
        if (!name.empty()) text += QLatin1Char(' ') + QString::fromStdString(name);
        return text;
    };
    Menu.Undo1->setEnabled(history_.CanUndo());
    Menu.Undo1->setText(caption("&Undo", history_.UndoName()));
    Menu.Redo1->setEnabled(history_.CanRedo());
    Menu.Redo1->setText(caption("&Redo", history_.RedoName()));
}

void TForm1::ReportNoLongerTrue() {
    if (reportDock_ != nullptr) reportDock_->MarkStale();
}

void TForm1::CellEditStarting() {
    // Repeated calls during one edit keep the state from its first start, so the step covers the
    // whole edit.
    if (cellEditBefore_) return;
    cellEditBefore_ = CurrentState();
    // Undo while the editor is open takes the edit back.
    Menu.Undo1->setEnabled(true);
    Menu.Undo1->setText(QStringLiteral("&Undo Cell Edit"));
}

void TForm1::FinishCellEdit() {
    if (!cellEditBefore_) return;
    // The snapshot is cleared before Record runs, so the next edit takes a fresh one; an edit that
    // changed nothing adds no step.
    UndoState before = std::move(*cellEditBefore_);
    cellEditBefore_.reset();
    Record("Cell Edit", std::move(before));
}

void TForm1::Undo1Click() {
    // An open edit is recorded first, so it is the step this undo takes back.
    FinishCellEdit();
    if (!history_.CanUndo()) return;
    // The name is read before Undo, which moves the step onto the redo list.
    const std::string name = history_.UndoName();
    history_.Undo(table_);
    ReportNoLongerTrue();
    TableChanged();
    UpdateUndoItems();
    ShowStatus(
        QStringLiteral("Undone: %1. %2").arg(QString::fromStdString(name), TableSize(table_)));
}

void TForm1::Redo1Click() {
    FinishCellEdit();
    if (!history_.CanRedo()) return;
    // Read before Redo, which moves the step back onto the undo list.
    const std::string name = history_.RedoName();
    history_.Redo(table_);
    ReportNoLongerTrue();
    TableChanged();
    UpdateUndoItems();
    ShowStatus(
        QStringLiteral("Redone: %1. %2").arg(QString::fromStdString(name), TableSize(table_)));
}

// Returns what RunTableChange returns, which is how the commands get an operation's refusal
// message back.
template <typename Operation>
auto TForm1::ChangeTable(Operation&& operation) {
    return RunTableChange([this] { TableChanged(); }, std::forward<Operation>(operation));
}

void TForm1::FormCreate() {
    // Settings are restored before anything reads the table's size or header flag.
    RunCommand([this] {
        settingsFile_.Restore(*settings_);
        // Taken from the restored settings before the table is cleared below, so Recover can give
        // the flag back later.
        recoveredHeader_ = table_.FirstRowIsHeader();
        recent_->Load(settingsFile_);
        bounds_->KeepOnScreens();
        // Example: a table of 10 columns lets the sort column range from 0 to 9.
        ToolBar1->SortIndex1->SetBounds(0, table_.ColCount() - 1);
        const std::string version = GetFileVersionString(ToPath(environment_.ExecutablePath));
        setWindowTitle(windowTitle() + QLatin1Char(' ') + QString::fromStdString(version));
        QCoreApplication::processEvents();
        // The start-up clear runs outside RunUndoable, so the history starts empty.
        ChangeTable([this] { ClearGrid(table_); });
    });
}

void TForm1::FormShow() {
    // Runs once, from the first showEvent, after the widgets have their sizes.
    table_.SetSelection({0, 1, 0, 1});
    TableChanged();
    StringGrid1->setFocus();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // showEvent comes again each time the window is shown again; shown_ limits the setup to the
    // first one.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TForm1::FormClose(QCloseEvent* event) {
    try {
        settingsFile_.Save(*settings_);
        recent_->Save(settingsFile_);
        // The close is accepted before the recovery file is written; whether that write succeeds
        // does not stop the close.
        event->accept();
        (void)WriteRecoveryFile(table_, environment_.RecoveryFileName);
    } catch (const std::exception& error) {
        // Only a settings file that exists but cannot be read gets here.
        ShowError(error);
        // The window stays open when the settings cannot be saved.
        event->ignore();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose(event);
}

void TForm1::OpenTabFile(const QString& path) {
    std::optional<std::string> message;
    // The load runs as one undoable step; message stays empty when it succeeded.
    RunUndoable("Open", [&] {
        message = ChangeTable(
            [&] { return LoadWithoutHeader(table_, LoadTabFile(table_, ToPath(path))); });
    });
    if (message) ShowMessage(*message);
    // Only a successful open is added to the recent files and watched for changes on disk.
    if (!message) {
        ShowStatus(
            QStringLiteral("Opened %1: %2").arg(QFileInfo(path).fileName(), TableSize(table_)));
        recent_->Add(path);
        watch_->Watch(path);
    }
}

void TForm1::OpenChosenFile(const QString& path, SettingsStep& settings) {
    // A file of a kind an import reads goes to that import, as it would when
    // dropped; any other opens as tab-delimited text, as it always has. The
    // parts-list import keeps its choices in this command's settings step.
    const std::optional<DroppedFile> file = FileToOpen(path);
    // A path FileToOpen does not recognise is opened as a tab-delimited table.
    if (!file || file->FileKind == DroppedFile::Kind::Table)
        OpenTabFile(path);
    else if (file->FileKind == DroppedFile::Kind::PartsList)
        (void)ImportPartsListFile(path, settings);
    else
        OpenDroppedFiles({*file});
}

void TForm1::Open1Click() {
    RunCommand([this] {
        // The step is committed after the dialog, so the folder of a cancelled dialog's last
        // choice is kept too.
        SettingsStep settings = settingsFile_.Begin();
        OpenDialog2.InitialDir = FromPath(settings.LastFolder(CurrentFolder()));
        if (Execute(OpenDialog2, this)) OpenChosenFile(OpenDialog2.FileName, settings);
        // Also after a cancel: the folder of the file chosen last, if any.
        settings.KeepLastFolder(ToPath(OpenDialog2.FileName));
        settings.Commit();
    });
}

void TForm1::Save1Click() {
    RunCommand([this] {
        SettingsStep settings = settingsFile_.Begin();
        SaveDialog1.InitialDir = FromPath(settings.LastFolder(CurrentFolder()));
        // A cancelled dialog returns before the commit, so the kept folder stays as it was.
        if (!Execute(SaveDialog1, this)) return;
        {
            const BusyCursor busy;
            // The busy cursor is released before the watch and the settings, as soon as the file
            // is written.
            SaveTabFile(table_, ToPath(SaveDialog1.FileName));
        }
        // The saved file is watched from now on, like a file just opened.
        watch_->Watch(SaveDialog1.FileName);
        settings.KeepLastFolder(ToPath(SaveDialog1.FileName));
        settings.Commit();
    });
}

void TForm1::ImportPositionFile(const QString& path) {
    // The column options are read once, before the change, so the import uses the toolbar as it
    // was when the command started.
    const ColumnOptions options = Options();
    std::optional<std::string> message;
    CommandOutcome outcome;
    RunUndoable("Modules Position Import", [&] {
        message = ChangeTable(
            [&] { return ImportModulePositionFile(table_, ToPath(path), options, &outcome); });
    });
    // The file joins the recent list, and the status line reports the counts, whether or not the
    // import returned a message.
    recent_->Add(path);
    if (message) ShowMessage(*message);
    ShowStatus(QStringLiteral("Imported %1: %2 rows placed, %3 references not found")
                   .arg(QFileInfo(path).fileName())
                   .arg(outcome.Count("placed"))
                   .arg(outcome.Count("notFound")));
}

PlacementChoices TForm1::ProposedPlacementChoices(const SettingsStep& settings) const {
    const PlacementSettings kept = settings.PlacementChoices();
    PlacementChoices proposed;
    // The proposed reference column starts from the toolbar's comparison column and what the table
    // holds.
    proposed.refColumn = ProposedReferenceColumn(table_, Options().CompRefIndex);
    proposed.units = kept.units;
    // Until the check's own rule has been kept, it starts from the collate
    // with options' one, which it used before it had its own.
    proposed.doNotFit = kept.doNotFit ? *kept.doNotFit : settings.CollateChoices().doNotFit;
    return proposed;
}

void TForm1::PlacementFile1Click() {
    RunCommand([this] {
        SettingsStep settings = settingsFile_.Begin();
        const QString folder = FromPath(settings.LastFolder(CurrentFolder()));
        PlacementChoices proposed = ProposedPlacementChoices(settings);
        // The file imported last, when one was kept, is proposed again.
        if (const std::string& last = settings.PlacementChoices().importFile; !last.empty())
            proposed.files = {FromPath(last)};
        std::optional<PlacementChoices> chosen;
        // The whole dialog, with any imports it makes, is one undoable step; the dialog refreshes
        // the grid through TableChanged.
        RunUndoable("Placement Import", [&] {
            chosen = RunImportPlacement(this, folder, table_, proposed, [this] { TableChanged(); });
        });
        // A cancelled dialog keeps nothing.
        if (!chosen) return;
        PlacementSettings kept = settings.PlacementChoices();
        kept.units = chosen->units;
        kept.importFile = ToPath(chosen->files.front());
        settings.KeepPlacementChoices(kept);
        settings.KeepLastFolder(ToPath(chosen->files.front()));
        settings.Commit();
    });
}

void TForm1::CheckPlacement1Click() {
    RunCommand([this] {
        SettingsStep settings = settingsFile_.Begin();
        const QString folder = FromPath(settings.LastFolder(CurrentFolder()));
        PlacementChoices proposed = ProposedPlacementChoices(settings);
        // Every file checked last time is proposed again, in the same order.
        for (const std::string& path : settings.PlacementChoices().checkFiles)
            proposed.files.append(FromPath(path));
        const std::optional<PlacementChoices> chosen =
            RunCheckPlacement(this, folder, table_, proposed);
        if (!chosen) return;
        PlacementSettings kept = settings.PlacementChoices();
        kept.doNotFit = chosen->doNotFit;
        // The kept list is replaced by the files just chosen, not added to.
        kept.checkFiles.clear();
        for (const QString& path : chosen->files)
            kept.checkFiles.push_back(ToPath(path));
        settings.KeepPlacementChoices(kept);
        settings.KeepLastFolder(ToPath(chosen->files.front()));
        settings.Commit();
    });
}

// The compare's key, do-not-fit rule and quantity column are the kept
// collate-with-options choices; the reference column is the toolbar's.
void TForm1::CompareWith1Click() {
    RunCommand([this] {
        SettingsStep settings = settingsFile_.Begin();
        const QString folder = FromPath(settings.LastFolder(CurrentFolder()));
        const CollateOptions choices = settings.CollateChoices();
        CompareOptions options;
        options.refColumn = Options().CompRefIndex;
        options.keyColumns = choices.keyColumns;
        options.doNotFit = choices.doNotFit;
        options.quantityColumn = choices.quantityColumn;
        // Only the folder of the chosen file is kept; the compare adds no undo step.
        const auto path = RunCompareWith(this, folder, table_, options);
        if (!path) return;
        settings.KeepLastFolder(ToPath(*path));
        settings.Commit();
    });
}

void TForm1::MergeBoards1Click() {
    RunCommand([this] {
        SettingsStep settings = settingsFile_.Begin();
        const QString folder = FromPath(settings.LastFolder(CurrentFolder()));
        CollateOptions options = settings.CollateChoices();
        // The kept collate choices are used as they are, except that the reference column comes
        // from the toolbar.
        options.refColumn = Options().CompRefIndex;
        std::optional<QString> path;
        // The merge changes the table, so it is one undoable step, and the grid is refreshed
        // through TableChanged.
        RunUndoable("Merge Boards", [&] {
            path = RunMergeBoards(this, folder, table_, options, [this] { TableChanged(); });
        });
        if (!path) return;
        settings.KeepLastFolder(ToPath(*path));
        settings.Commit();
    });
}

void TForm1::ModulesPosition1Click() {
    RunCommand([this] {
        SettingsStep settings = settingsFile_.Begin();
        // The first time, this dialog opens in the executable's folder rather than the current
        // one.
        OpenDialog1.InitialDir =
            FromPath(settings.LastFolder(FileFolder(ToPath(environment_.ExecutablePath))));
        if (!Execute(OpenDialog1, this)) return;
        // Only after the import, so the folder of a file that was chosen is kept.
        ImportPositionFile(OpenDialog1.FileName);
        settings.KeepLastFolder(ToPath(OpenDialog1.FileName));
        settings.Commit();
    });
}

void TForm1::ClearTable() {
    RunCommand([this] {
        RunUndoable("Clear", [this] {
            ChangeTable([this] {
                ClearGrid(table_);
                // A cleared table has no header row, so the flag is reset in the same step.
                table_.SetFirstRowIsHeader(false);
            });
        });
        ShowStatus(QStringLiteral("Cleared: %1").arg(TableSize(table_)));
    });
}

void TForm1::Clear1Click() {
    ClearTable();
}

void TForm1::ToolButton5Click() {
    ClearTable();
}

void TForm1::CollateTable() {
    RunCommand([this] {
        const ColumnOptions options = Options();
        CommandOutcome outcome;
        std::optional<std::string> message;
        // changed is false when the table came out as it went in, by refusal or because it was
        // already collated.
        const bool changed = RunUndoable("Collate", [&] {
            message = ChangeTable([&] { return Collate(table_, options, &outcome); });
        });
        if (message) ShowMessage(*message);
        // Both a refusal and a collate that changed nothing end with the status line saying
        // nothing changed.
        if (changed && !message)
            ShowStatus(QStringLiteral("%1: %2").arg(QString::fromStdString(outcome.summary),
                                                    TableSize(table_)));
        else
            ShowStatus(QStringLiteral("Collate changed nothing"));
    });
}

void TForm1::Sort1Click() {
    CollateTable();
}

void TForm1::SortButton1Click() {
    CollateTable();
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::Edit1Click() {
    // The clipboard is read at the moment the menu opens.
    Menu.Paste1->setEnabled(ClipboardHasText());
    Menu.PasteSpecial1->setEnabled(ClipboardHasText());
}

void TForm1::Paste1Click() {
    RunCommand([this] {
        // Without text on the clipboard (an image, say) nothing happens.
        if (!ClipboardHasText()) return;
        // The clipboard is read once, so the paste and the hint below both see the same text.
        const std::string text = ClipboardText();
        const ColumnOptions options = Options();
        std::optional<std::string> message;
        RunUndoable("Paste", [&] {
            message = ChangeTable([&] {
                // The sort column and the skip settings come from the toolbar as it was when Paste
                // was chosen.
                return LoadWithoutHeader(table_, PasteImport(table_, text, options.SortIndex,
                                                             options.DoSkip, options.SkipIndex));
            });
        });
        if (message) {
            ShowMessage(*message);
            // The message box comes first; the status line then points at Paste Special when the
            // text has another separator.
            if (const QString hint = PasteRefusalHint(text); !hint.isEmpty()) ShowStatus(hint);
        } else {
            ShowStatus(QStringLiteral("Pasted: %1").arg(TableSize(table_)));
        }
    });
}

void TForm1::Copy1Click() {
    RunCommand([this] {
        // When CopyText returns nothing, the clipboard is left as it was.
        if (std::optional<std::string> text = CopyText(table_)) SetClipboardText(std::move(*text));
    });
}

void TForm1::OpenDocument(const QString& name) {
    // The desktop's viewer opens the file by itself; a missing document is the
    // viewer's to report. Without a viewer, the program shows it itself.
    const QString path =
        QFileInfo(environment_.ExecutablePath).absolutePath() + QLatin1Char('/') + name;
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
    // Only when the desktop opened nothing does the program show the file itself.
    RunCommand([&] { ShowDocument(path, this); });
}

void TForm1::About1Click() {
    // The same version text as the window title, read from the executable.
    const QString version =
        QString::fromStdString(GetFileVersionString(ToPath(environment_.ExecutablePath)));
    ShowMessage(QStringLiteral("Tallovar %1\n\nTurns a flat parts list into a bill of materials.\n"
                               "Released under the MIT License (Help > License).\n\n"
                               "Settings file: %2")
                    .arg(version, FromPath(environment_.IniFileName)));
}

void TForm1::Recover1Click() {
    RunCommand([this] {
        const std::string& path = environment_.RecoveryFileName;
        // An empty recovery file name or a missing file is reported, and nothing changes.
        if (path.empty() || !QFileInfo::exists(FromPath(path))) {
            ShowMessage(QStringLiteral("There is no previous table to recover."));
            return;
        }
        std::optional<std::string> message;
        // The table comes back with the header flag it had at the close.
        RunUndoable("Recover Previous Table", [&] {
            message = ChangeTable([&] {
                std::optional<std::string> refused = LoadTabFile(table_, path);
                // Only a load that succeeded takes the flag from start-up; a refused one leaves
                // the table and its flag alone.
                if (!refused) table_.SetFirstRowIsHeader(recoveredHeader_);
                return refused;
            });
        });
        if (message) ShowMessage(*message);
        if (!message)
            ShowStatus(QStringLiteral("Recovered the previous table: %1").arg(TableSize(table_)));
    });
}

void TForm1::ResetColumnWidths1Click() {
    // Not through RunUndoable: resetting column widths adds no undo step.
    for (int c = 0; c < table_.ColCount(); ++c)
        table_.SetColWidth(c, CellTable::kDefaultColWidth);
    TableChanged();
}

void TForm1::README1Click() {
    OpenDocument(QStringLiteral("Tallovar_README.txt"));
}

void TForm1::License1Click() {
    OpenDocument(QStringLiteral("license.txt"));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // The drag is accepted only when at least one of its files is of a kind the window opens.
    if (event->mimeData() != nullptr && !DroppedFiles(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    if (event->mimeData() == nullptr) return;
    const QList<DroppedFile> files = DroppedFiles(*event->mimeData());
    if (files.isEmpty()) return;
    // Accepted before the files are opened, so the dragging program's drop finishes at once.
    event->acceptProposedAction();
    // After the drop has finished, so that a message box does not hold up the
    // program the files came from.
    QMetaObject::invokeMethod(
        this, [this, files] { OpenDroppedFiles(files); }, Qt::QueuedConnection);
}

void TForm1::OpenDroppedFiles(const QList<DroppedFile>& files) {
    // Each file is a command of its own; there is no dialog, so the last
    // folder stays as it is.
    for (const DroppedFile& file : files) {
        RunCommand([&] {
            if (file.FileKind == DroppedFile::Kind::Table)
                OpenTabFile(file.Path);
            else if (file.FileKind == DroppedFile::Kind::PartsList)
                ImportDroppedPartsList(file.Path);
            else
                ImportPositionFile(file.Path);
        });
    }
}

// ---- Delimited text ---------------------------------------------------------

template <typename Import>
bool TForm1::ImportWithDialog(SettingsStep& settings, const QString& title, ImportSample sample,
                              Import&& import) {
    // The dialog opens with the import choices kept last time.
    const std::optional<DelimitedTextOptions> choices =
        AskImportChoices(title, std::move(sample), settings.ImportChoices(), this);
    // A cancelled dialog returns false: nothing is imported, recorded or kept.
    if (!choices) return false;
    DelimitedTextSummary summary;
    std::optional<std::string> message;
    // The import is one undoable step, so an import that changed nothing adds none.
    RunUndoable("Import",
                [&] { message = ChangeTable([&] { return import(*choices, summary); }); });
    if (message)
        ShowMessage(*message);
    else
        statusBar()->showMessage(QString::fromStdString(FormatImportSummary(summary)));
    // The choices are kept whenever the dialog was answered, even when the import returned a
    // message; committing is up to the caller.
    settings.KeepImportChoices(*choices);
    return true;
}

bool TForm1::ImportPartsListFile(const QString& path, SettingsStep& settings) {
    const std::string file = ToPath(path);
    const bool answered = ImportWithDialog(
        settings, QStringLiteral("Import Parts List: ") + QFileInfo(path).fileName(),
        FileSample(file), [&](const DelimitedTextOptions& choices, DelimitedTextSummary& summary) {
            return ImportDelimitedFile(table_, file, choices, summary);
        });
    // Only an import whose dialog was answered joins the recent files.
    if (answered) recent_->Add(path);
    return answered;
}

void TForm1::ImportDroppedPartsList(const QString& path) {
    SettingsStep settings = settingsFile_.Begin();
    // The step holds only the import choices, and is committed only when the dialog was answered.
    if (ImportPartsListFile(path, settings)) settings.Commit();
}

void TForm1::ImportPartsList1Click() {
    RunCommand([this] {
        SettingsStep settings = settingsFile_.Begin();
        OpenDialog3.InitialDir = FromPath(settings.LastFolder(CurrentFolder()));
        // A cancelled file dialog returns before the commit; a cancelled import dialog still keeps
        // the folder.
        if (!Execute(OpenDialog3, this)) return;
        (void)ImportPartsListFile(OpenDialog3.FileName, settings);
        settings.KeepLastFolder(ToPath(OpenDialog3.FileName));
        settings.Commit();
    });
}

void TForm1::PasteSpecial1Click() {
    RunCommand([this] {
        if (!ClipboardHasText()) return;
        std::string text = ClipboardText();
        SettingsStep settings = settingsFile_.Begin();
        // TextSample reads text as an argument, before the import lambda later moves text into
        // ImportDelimitedText.
        if (ImportWithDialog(
                settings, QStringLiteral("Paste Special"), TextSample(text),
                [&](const DelimitedTextOptions& choices, DelimitedTextSummary& summary) {
                    return ImportDelimitedText(table_, std::move(text), choices, summary);
                }))
            settings.Commit();
    });
}

void TForm1::ExportCsv1Click() {
    RunCommand([this] {
        SettingsStep settings = settingsFile_.Begin();
        SaveDialog2.InitialDir = FromPath(settings.LastFolder(CurrentFolder()));
        if (!Execute(SaveDialog2, this)) return;
        // The count of cells the CSV writer converted; zero leaves the status line as it was.
        std::size_t converted = 0;
        {
            const BusyCursor busy;
            converted =
                SaveCsvFile(table_, ChosenCsvSeparator(SaveDialog2), ToPath(SaveDialog2.FileName));
        }
        // A note appears only when something was converted.
        if (converted > 0) ShowStatus(QString::fromStdString(CsvConversionNote(converted)));
        settings.KeepLastFolder(ToPath(SaveDialog2.FileName));
        settings.Commit();
    });
}

void TForm1::FirstRowIsHeader1Click(bool checked) {
    RunCommand([&] {
        // checked is the action's new state; the change is recorded like any other, so undo gives
        // the old flag back.
        RunUndoable("First Row Is Header", [&] { table_.SetFirstRowIsHeader(checked); });
        // The model is told about the header row directly, instead of through TableChanged; the
        // menu's check mark has already changed with the click.
        StringGrid1->Model()->HeaderRowChanged();
        headerStatus_->setVisible(table_.FirstRowIsHeader());
    });
}

}  // namespace tallovar

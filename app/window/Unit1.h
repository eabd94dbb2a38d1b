#pragma once
// TForm1, the main window: the grid over the one table, the toolbar with the
// column options, the menus, and a thin handler per command. Each handler
// reads the column options, calls one table operation and shows what it
// reports; the pieces it uses live in their own files.

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/FileDialogs.h"
#include "app/dialogs/ImportDialog.h"
#include "app/dialogs/PlacementDialogs.h"
#include "app/window/CsvExport.h"
#include "app/window/DroppedFiles.h"
#include "app/window/Menus.h"
#include "app/window/UndoHistory.h"
#include "core/collate/OptionsCollate.h"
#include "core/table/CellTable.h"
#include "core/table/ColumnOptions.h"
#include "settings/SettingsFile.h"

class QCloseEvent;
class QLabel;
class TStringGrid;

namespace tallovar {

class MenuShortcutFilter;
class OpenFileWatch;
class RecentFilesMenu;
class ReportDock;
class TFormSettings;
class TToolBar;
class WindowBounds;

// Where the window finds its settings file and its own executable (for the
// caption's version, the help documents and the import dialog's first folder),
// and where it keeps the table at close (none when empty).
struct FormEnvironment {
    std::string IniFileName;
    QString ExecutablePath;
    std::string RecoveryFileName;

    // The settings file IniFileName(), the running executable and the
    // recovery file RecoveryFileName().
    [[nodiscard]] static FormEnvironment FromSystem();
};

class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    // Builds the window with its design values and runs FormCreate.
    explicit TForm1(FormEnvironment environment = FormEnvironment::FromSystem(),
                    QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    [[nodiscard]] CellTable& Table() { return table_; }
    [[nodiscard]] int LastCol() const { return table_.LastCol(); }
    [[nodiscard]] ColumnOptions Options() const;

    // Runs command, which may change the table, as one step of Edit > Undo
    // named name. A step is added when the table (cells, counts, row heights,
    // selection, header flag, LastCol) differs afterwards, also when the
    // command ended with an error half-way; a command that changed nothing
    // adds none. Gives whether a step was added; an error goes on to the
    // caller. A new table command joins undo with one line:
    //     RunUndoable("Import Parts List", [&] { ... the command's work ... });
    bool RunUndoable(const std::string& name, const std::function<void()>& command);
    // The status line under the grid.
    void ShowStatus(const QString& text);
    [[nodiscard]] QString StatusText() const;
    [[nodiscard]] const UndoHistory& History() const { return history_; }

    void FormCreate();
    void FormShow();
    // Saves the settings; an unreadable settings file keeps the window open.
    void FormClose(QCloseEvent* event);

    void Open1Click();
    void Clear1Click();
    void ToolButton5Click();
    void Save1Click();
    void ModulesPosition1Click();
    // Placement files (app/dialogs/PlacementDialogs.h).
    void PlacementFile1Click();
    void CheckPlacement1Click();
    void CompareWith1Click();
    void MergeBoards1Click();
    void Exit1Click();
    void Edit1Click();
    void Paste1Click();
    void Copy1Click();
    void Sort1Click();
    void SortButton1Click();
    void CollateWithOptions1Click();
    void CollateAgain1Click();
    [[nodiscard]] ReportDock* CollateReportDock() const { return reportDock_; }
    void README1Click();
    void License1Click();
    void ImportPartsList1Click();
    void PasteSpecial1Click();
    void ExportCsv1Click();
    // Export > Excel Workbook and Export > With Choices (ExportRun.cpp).
    void ExportXlsx1Click();
    void ExportChoices1Click();
    void FirstRowIsHeader1Click(bool checked);
    void About1Click();
    void Undo1Click();
    void Redo1Click();
    void Recover1Click();
    void ResetColumnWidths1Click();
    // Reads the open file again (offered when it changed on disk).
    void Reload1Click();
    // The files named on the command line, each taken as a dropped file is,
    // once the window is shown; a file of another kind gets a message.
    void OpenFiles(const QStringList& paths);

    TToolBar* ToolBar1 = nullptr;
    TStringGrid* StringGrid1 = nullptr;
    TMainMenu Menu;
    TPopupMenu Popup;
    FileDialog OpenDialog1 = ModulePositionsDialog();
    FileDialog OpenDialog2 = OpenTableDialog();
    FileDialog SaveDialog1 = SaveTableDialog();
    FileDialog OpenDialog3 = PartsListFileDialog();
    FileDialog SaveDialog2 = CsvExportDialog();
    FileDialog SaveDialog3 = WorkbookExportDialog();
    FileDialog SaveDialog4 = ChoicesExportDialog();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void BuildWidgets();
    void Connect();
    void ClearTable();
    void CollateTable();
    // The collate with options (app/dialogs/CollateOptionsRun.cpp).
    void CollateWithOptions(const CollateOptions& options);
    void ShowCollateReport(const CollateReport& report);
    void SelectResultRow(int row);
    // The work of File > Open and of the module-position import without their
    // dialogs and the last folder (a dropped file takes this way too).
    void OpenTabFile(const QString& path);
    // File > Open's file: by its kind, as a dropped file is taken.
    void OpenChosenFile(const QString& path, SettingsStep& settings);
    void ImportPositionFile(const QString& path);
    void OpenDocument(const QString& name);
    // The parts-list import dialog on the file, then its import; gives
    // whether the dialog was answered, its choices then kept in `settings`.
    bool ImportPartsListFile(const QString& path, SettingsStep& settings);
    // The same for a dropped .csv file, its choices written at once.
    void ImportDroppedPartsList(const QString& path);
    // The import dialog with the choices the settings file remembers, then
    // import(choices, summary); its summary or message is shown, the choices
    // remembered. Gives whether the dialog was answered with Import; the
    // choices are kept in `settings`.
    template <typename Import>
    bool ImportWithDialog(SettingsStep& settings, const QString& title, ImportSample sample,
                          Import&& import);
    void OpenDroppedFiles(const QList<DroppedFile>& files);
    // The placement commands' dialog starts from these: the reference column
    // of the table's header row (else the toolbar's), the kept units,
    // do-not-fit rule (else the collate with options') and files.
    [[nodiscard]] PlacementChoices ProposedPlacementChoices(const SettingsStep& settings) const;
    // An item of File > Open Recent; a file no longer there leaves the list.
    void OpenRecentFile(const QString& path);
    // Runs a table operation with the busy cursor, and lets the grid follow
    // the table afterwards, also when the operation ends with an error.
    template <typename Operation>
    auto ChangeTable(Operation&& operation);
    void TableChanged();
    [[nodiscard]] UndoState CurrentState() const;
    // Adds the step when the table is no longer before; gives whether it did.
    bool Record(const std::string& name, UndoState before);
    void UpdateUndoItems();
    // Greys the collate report: the table is no longer the one it describes.
    void ReportNoLongerTrue();
    // A cell edit is one step from the first change to the editor's close.
    void CellEditStarting();
    void FinishCellEdit();

    FormEnvironment environment_;
    SettingsFile settingsFile_;  // every read and write of the settings file
    CellTable table_;
    WindowBounds* bounds_ = nullptr;
    MenuShortcutFilter* shortcuts_ = nullptr;
    std::unique_ptr<TFormSettings> settings_;
    UndoHistory history_;
    std::optional<UndoState> cellEditBefore_;
    bool shown_ = false;
    ReportDock* reportDock_ = nullptr;  // made at the first collate with options
    // The columns of the last collate with options' result that a chosen
    // finding's row is shown with: the keys, then the reference column.
    std::vector<int> reportColumns_;
    RecentFilesMenu* recent_ = nullptr;
    OpenFileWatch* watch_ = nullptr;
    QLabel* headerStatus_ = nullptr;  // in the status line while row 1 is the header
    // The header flag of the table kept at the last close, which the settings
    // file brings back at start-up: File > Recover Previous Table restores it.
    bool recoveredHeader_ = false;
};

}  // namespace tallovar

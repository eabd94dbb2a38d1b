#pragma once
// The menu bar MainMenu1 and the grid's popup menu PopupMenu1: captions,
// access keys and shortcuts. The window connects the items to its handlers.

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tallovar {

struct TMainMenu {
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Clear1 = nullptr;
    QAction* Recover1 = nullptr;
    QAction* Save1 = nullptr;
    QMenu* Import1 = nullptr;
    QAction* ModulesPosition1 = nullptr;
    QAction* PlacementFile1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Sort1 = nullptr;
    QAction* CollateWithOptions1 = nullptr;  // asks for the options
    QAction* CollateAgain1 = nullptr;        // runs with the kept ones
    QMenu* View1 = nullptr;
    QAction* ResetColumnWidths1 = nullptr;
    QMenu* Tools1 = nullptr;
    QAction* CheckPlacement1 = nullptr;
    QAction* CompareWith1 = nullptr;
    QAction* MergeBoards1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* README1 = nullptr;
    QAction* License1 = nullptr;
    QAction* About1 = nullptr;

    // Delimited-text import and export, and the table's header flag.
    QAction* ImportPartsList1 = nullptr;  // File > Import
    QMenu* Export1 = nullptr;             // File, before Exit
    QAction* ExportCsv1 = nullptr;
    QAction* ExportXlsx1 = nullptr;        // Export > Excel Workbook
    QAction* ExportChoices1 = nullptr;     // Export > With Choices
    QAction* PasteSpecial1 = nullptr;      // Edit, after Paste
    QAction* FirstRowIsHeader1 = nullptr;  // Edit, checkable, last

    // The files opened last, and reading the open file again (File, after Open).
    QMenu* OpenRecent1 = nullptr;
    QAction* Reload1 = nullptr;
};

struct TPopupMenu {
    QMenu* PopupMenu1 = nullptr;
    QAction* Copy2 = nullptr;
};

// Both are owned by `parent`.
[[nodiscard]] TMainMenu BuildMainMenu(QWidget* parent);
[[nodiscard]] TPopupMenu BuildPopupMenu(QWidget* parent);

}  // namespace tallovar

/*
 * Builds the menu bar and the grid's popup menu as widgets owned by parent, and returns raw
 * pointers in plain structs so the window can connect its handlers. Each menu and item gets an
 * object name equal to its field name. Items added later are placed with insertMenu or
 * insertAction so they land where they belong instead of at the end. The menus appear on the bar
 * only at the end, in the order File, Edit, View, Tools, Help.
 */
#include "app/window/Menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace tallovar {

namespace {

// The menu is parented to parent, which deletes it; the popup passes an empty caption.
QMenu* Menu(QWidget* parent, const char* name, const QString& caption) {
    auto* menu = new QMenu(caption, parent);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// The empty default shortcut leaves the item without one.
QAction* Item(QMenu* menu, const char* name, const QString& caption,
              const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    // Menu items have no pictures, whatever the desktop's habit.
    action->setIconVisibleInMenu(false);
    return action;
}

}  // namespace

TMainMenu BuildMainMenu(QWidget* parent) {
    TMainMenu m;
    m.MainMenu1 = new QMenuBar(parent);
    m.MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    m.File1 = Menu(m.MainMenu1, "File1", QStringLiteral("&File"));
    m.Open1 = Item(m.File1, "Open1", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O));
    m.Clear1 = Item(m.File1, "Clear1", QStringLiteral("Clear"));
    m.Recover1 = Item(m.File1, "Recover1", QStringLiteral("&Recover Previous Table"));
    m.Save1 = Item(m.File1, "Save1", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    // Added at once, so Import sits after Save and before Exit.
    m.Import1 = Menu(m.File1, "Import1", QStringLiteral("Import"));
    m.File1->addMenu(m.Import1);
    m.ModulesPosition1 =
        Item(m.Import1, "ModulesPosition1", QStringLiteral("Modules Position (*.POS)"));
    m.PlacementFile1 = Item(m.Import1, "PlacementFile1", QStringLiteral("Placement File…"));
    // Ctrl+X means Exit here, not cut; MenuShortcutFilter takes the key back from line edits.
    m.Exit1 = Item(m.File1, "Exit1", QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_X));

    m.Edit1 = Menu(m.MainMenu1, "Edit1", QStringLiteral("&Edit"));
    m.Undo1 = Item(m.Edit1, "Undo1", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    m.Redo1 = Item(m.Edit1, "Redo1", QStringLiteral("&Redo"),
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // Replaces the single shortcut Item set, so Redo answers both Ctrl+Shift+Z and Ctrl+Y.
    m.Redo1->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    m.Undo1->setEnabled(false);
    m.Redo1->setEnabled(false);
    m.Edit1->addSeparator();
    m.Paste1 =
        Item(m.Edit1, "Paste1", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    m.Copy1 = Item(m.Edit1, "Copy1", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    m.Sort1 = Item(m.Edit1, "Sort1", QStringLiteral("Co&llate"));
    m.CollateWithOptions1 =
        Item(m.Edit1, "CollateWithOptions1", QStringLiteral("Collate with &Options\u2026"));
    m.CollateAgain1 = Item(m.Edit1, "CollateAgain1", QStringLiteral("Collate with Options &Again"),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));

    m.Tools1 = Menu(m.MainMenu1, "Tools1", QStringLiteral("&Tools"));
    m.CheckPlacement1 =
        Item(m.Tools1, "CheckPlacement1", QStringLiteral("Check Against Placement…"));
    m.CompareWith1 = Item(m.Tools1, "CompareWith1", QStringLiteral("Co&mpare With\u2026"));
    m.MergeBoards1 = Item(m.Tools1, "MergeBoards1", QStringLiteral("Merge &Boards\u2026"));

    m.View1 = Menu(m.MainMenu1, "View1", QStringLiteral("&View"));
    m.ResetColumnWidths1 =
        Item(m.View1, "ResetColumnWidths1", QStringLiteral("Reset &Column Widths"));

    m.Help1 = Menu(m.MainMenu1, "Help1", QStringLiteral("&Help"));
    m.README1 = Item(m.Help1, "README1", QStringLiteral("&README"));
    m.License1 = Item(m.Help1, "License1", QStringLiteral("&License"));
    m.About1 = Item(m.Help1, "About1", QStringLiteral("&About Tallovar"));

    // Delimited-text import and export, and the table's header flag.
    m.ImportPartsList1 = Item(m.Import1, "ImportPartsList1", QStringLiteral("Parts &List\u2026"));
    m.Export1 = Menu(m.File1, "Export1", QStringLiteral("Export"));
    // Put before Exit so Exit stays last: File reads Open, Open Recent, Reload, Clear, Recover,
    // Save, Import, Export, Exit once the later inserts are done.
    m.File1->insertMenu(m.Exit1, m.Export1);
    m.ExportCsv1 = Item(m.Export1, "ExportCsv1", QStringLiteral("&CSV\u2026"));
    m.ExportXlsx1 = Item(m.Export1, "ExportXlsx1", QStringLiteral("Excel &Workbook\u2026"));
    m.ExportChoices1 = Item(m.Export1, "ExportChoices1", QStringLiteral("With C&hoices\u2026"));
    m.PasteSpecial1 = Item(m.Edit1, "PasteSpecial1", QStringLiteral("Paste &Special\u2026"),
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    // Item already appended it at the end; insertAction moves an action that is already present,
    // so it ends up between Paste and Copy.
    m.Edit1->insertAction(m.Copy1, m.PasteSpecial1);
    m.Edit1->addSeparator();
    m.FirstRowIsHeader1 =
        Item(m.Edit1, "FirstRowIsHeader1", QStringLiteral("First Row Is &Header"));
    // Checkable, so the item shows and toggles a check mark.
    m.FirstRowIsHeader1->setCheckable(true);

    // The files opened last, and reading the open file again.
    m.OpenRecent1 = Menu(m.File1, "OpenRecent1", QStringLiteral("Open Re&cent"));
    // Put before Clear, so Open Recent follows Open.
    m.File1->insertMenu(m.Clear1, m.OpenRecent1);
    m.Reload1 = Item(m.File1, "Reload1", QStringLiteral("Reloa&d"), QKeySequence(Qt::Key_F5));
    // Also put before Clear, after Open Recent, since that was inserted first.
    m.File1->insertAction(m.Clear1, m.Reload1);

    // The bar's order differs from the order of creation: View comes before Tools.
    m.MainMenu1->addMenu(m.File1);
    m.MainMenu1->addMenu(m.Edit1);
    m.MainMenu1->addMenu(m.View1);
    m.MainMenu1->addMenu(m.Tools1);
    m.MainMenu1->addMenu(m.Help1);
    return m;
}

TPopupMenu BuildPopupMenu(QWidget* parent) {
    TPopupMenu p;
    // Empty caption, as it is shown as a context menu, not on a bar.
    p.PopupMenu1 = Menu(parent, "PopupMenu1", QString());
    // Given no shortcut, so Ctrl+C belongs to Edit > Copy alone.
    p.Copy2 = Item(p.PopupMenu1, "Copy2", QStringLiteral("Copy"));
    return p;
}

}  // namespace tallovar

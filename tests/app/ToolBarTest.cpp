// The window's fixed parts: the toolbar's widgets in order with their names,
// sizes, captions and hints, its wrapping, and the menus' captions, access
// keys and shortcuts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "WindowFixture.h"
#include "app/grid/StringGrid.h"
#include "app/window/SpinEdit.h"
#include "app/window/ToolBar.h"

namespace tallovar::testing {
namespace {

// One expected toolbar widget, looked up by object name. The kind is the most-derived class name
// with its namespace. No x is listed, because the test works it out from the widths of the widgets
// before it.
struct WidgetCase {
    const char* name;
    const char* kind;     // the class of the widget
    // For other widgets the width must match exactly; for labels and check boxes it is only a
    // lower bound.
    int width;            // a caption may widen its label or check box to fit
    const char* caption;  // a label's or check box's caption, or a button's hint
};

// Adds nothing to WindowFixture; it groups the checks of the window's fixed layout.
class Layout : public WindowFixture {};

TEST_F(Layout, ToolbarHoldsItsWidgetsInOrderWithNamesSizesAndCaptions) {
    // Listed in order along the first row. The listed widths add up to 762, so the starting window
    // must be at least that wide for every widget to fit on one row, and wider if a caption grows.
    const WidgetCase cases[] = {
        {"ToolButton5", "QToolButton", 25, "Clear"},
        {"PasteButton1", "QToolButton", 25, "Paste"},
        {"ModPosBtn1", "QToolButton", 25, "Import Modules Position file"},
        {"SortButton1", "QToolButton", 25, "Collate"},
        {"CollateOptionsButton1", "QToolButton", 25, "Collate with Options Again (Ctrl+Shift+L)"},
        {"ToolButton3", "QWidget", 8, ""},
        {"CopyButton1", "QToolButton", 25, "Copy"},
        {"ToolButton6", "QWidget", 8, ""},
        {"Label3", "QLabel", 83, "Comp Ref Idx:"},
        {"CompRefSpin1", "tallovar::TSpinEdit", 50, ""},
        {"ToolButton8", "QFrame", 15, ""},
        {"Label2", "QLabel", 62, "Sort Index:"},
        {"SortIndex1", "tallovar::TSpinEdit", 65, ""},
        {"ToolButton7", "QFrame", 15, ""},
        {"Skip1", "QCheckBox", 97, "Skip - Index:"},
        {"SkipIndex1", "tallovar::TSpinEdit", 62, ""},
        {"Label1", "QLabel", 75, "Skip Criteria:"},
        {"Criteria1", "QLineEdit", 72, ""},
    };
    auto window = CreateWindow();
    Activate(*window);
    // Looked up by name rather than through window->ToolBar1, so the object name itself is under
    // test.
    QWidget* bar = window->findChild<QWidget*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    // Running sum of the real widths so far. With no caption widened, Label3 starts at 5 × 25 + 8
    // + 25 + 8 = 166.
    int left = 0;
    for (const WidgetCase& c : cases) {
        QWidget* widget = bar->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        // className must match exactly, so a subclass of QToolButton would fail. The QWidget and
        // QFrame entries are plain widgets whose only checks are their size and place.
        EXPECT_STREQ(widget->metaObject()->className(), c.kind) << c.name;
        const bool captioned = qobject_cast<QLabel*>(widget) || qobject_cast<QCheckBox*>(widget);
        if (captioned) {
            EXPECT_GE(widget->width(), c.width) << c.name;
            // Even when the label is wider than the listed width, its size hint must still fit, so
            // the caption text is never clipped.
            EXPECT_GE(widget->width(), widget->sizeHint().width()) << c.name;  // not cut off
        } else {
            EXPECT_EQ(widget->width(), c.width) << c.name;
        }
        // Because left adds up actual widths, a widened caption shifts every later widget without
        // failing; only a gap or an overlap fails.
        EXPECT_EQ(widget->x(), left) << c.name;  // each begins where the previous ends
        left += widget->width();
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            EXPECT_EQ(button->toolTip(), c.caption) << c.name;
            // Buttons take no focus, which keeps them out of the Tab order checked below.
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << c.name;
            // Every button is the same fixed 25 × 22, whatever its hint.
            EXPECT_EQ(button->size(), QSize(25, 22)) << c.name;
            EXPECT_FALSE(button->icon().isNull()) << c.name;
        } else {
            // Only buttons carry a hint; for labels and check boxes the caption field is their
            // text.
            EXPECT_TRUE(widget->toolTip().isEmpty()) << c.name;
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), c.caption) << c.name;
            // Only the vertical flag is tested, so any horizontal alignment passes.
            EXPECT_TRUE(label->alignment() & Qt::AlignVCenter) << c.name;
        }
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            EXPECT_EQ(box->text(), c.caption);
        }
    }
    // Heights are not in the cases, so the two boxes that have fixed heights are checked here.
    EXPECT_EQ(window->ToolBar1->SortIndex1->height(), 26);
    EXPECT_EQ(window->ToolBar1->Criteria1->height(), 22);
    EXPECT_TRUE(window->StringGrid1->toolTip().isEmpty());
}

TEST_F(Layout, TheToolbarWrapsWhenTheWindowIsNarrowAndTheGridFillsTheRest) {
    auto window = CreateWindow();
    Activate(*window);
    TToolBar* bar = window->ToolBar1;
    // The height of a single row at the starting width, when the first and last widgets share a
    // centre line, as the next line checks.
    const int oneRow = bar->height();
    EXPECT_EQ(bar->PasteButton1->geometry().center().y(), bar->Criteria1->geometry().center().y());
    // The grid starts on the pixel right below the bar, with no gap.
    EXPECT_EQ(window->StringGrid1->y(), bar->y() + bar->height());

    // 300 is well under the 762 pixels one row needs. The wait lets the resize and relayout events
    // run.
    window->resize(300, 400);
    QTest::qWait(50);
    EXPECT_GT(bar->height(), oneRow);
    EXPECT_GT(bar->Criteria1->y(), bar->PasteButton1->y());
    // The wrapped last widget must lie wholly inside the bar, not be cut at its right edge.
    EXPECT_LE(bar->Criteria1->geometry().right(), bar->width());
    EXPECT_EQ(window->StringGrid1->y(), bar->y() + bar->height());
    // geometry().bottom() is y + height − 1, so this holds only when the grid reaches the central
    // widget's last pixel row.
    EXPECT_EQ(window->StringGrid1->geometry().bottom(), window->centralWidget()->height() - 1);

    // Whatever the width, a caption stays on the row of its box.
    const std::pair<QWidget*, QWidget*> pairs[] = {{bar->Label3, bar->CompRefSpin1},
                                                   {bar->Label2, bar->SortIndex1},
                                                   {bar->Skip1, bar->SkipIndex1},
                                                   {bar->Label1, bar->Criteria1}};
    // Sweeps 31 widths from 200 to 800. At each width a caption must share its centre line with
    // its box, so wrapping never splits the pair.
    for (int width = 200; width <= 800; width += 20) {
        window->resize(width, 400);
        QCoreApplication::processEvents();
        for (const auto& [caption, box] : pairs)
            EXPECT_EQ(caption->geometry().center().y(), box->geometry().center().y())
                << caption->objectName().toStdString() << " at width " << width;
    }
}

TEST_F(Layout, TheGridHasTheFocusFirstAndTabRunsThroughTheOptions) {
    auto window = CreateWindow();
    Activate(*window);
    // After activation the grid, not a toolbar box, holds the focus.
    EXPECT_TRUE(window->StringGrid1->hasFocus());
    const TToolBar* bar = window->ToolBar1;
    // The widget that has the focus, a spin box for its line edit.
    const auto focused = [] {
        QWidget* widget = QApplication::focusWidget();
        // The expected list holds TSpinEdit objects, so focus on the inner widget of a spin box is
        // mapped back to the spin box itself.
        if (widget != nullptr && qobject_cast<TSpinEdit*>(widget->parentWidget()))
            return widget->parentWidget();
        return widget;
    };
    bar->SortIndex1->setFocus();
    // After Criteria1 the Tab order wraps to CompRefSpin1. The grid and the focus-less buttons are
    // not in the sequence.
    const QWidget* expected[] = {bar->Skip1, bar->SkipIndex1, bar->Criteria1, bar->CompRefSpin1};
    for (const QWidget* next : expected) {
        // The key goes to whatever holds the focus now, so each step follows from where the
        // previous Tab really landed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focused(), next) << next->objectName().toStdString();
    }
}

// The caption marks its access key with '&'. The shortcut is compared as QKeySequence::toString
// gives it, which is empty for none.
struct MenuCase {
    const char* name;
    const char* caption;
    const char* shortcut;
};

TEST_F(Layout, MenusHaveTheirCaptionsAccessKeysAndShortcuts) {
    const MenuCase items[] = {
        {"Open1", "&Open", "Ctrl+O"},
        {"Clear1", "Clear", ""},
        {"Save1", "&Save", "Ctrl+S"},
        {"ModulesPosition1", "Modules Position (*.POS)", ""},
        {"Exit1", "Exit", "Ctrl+X"},
        {"Paste1", "&Paste", "Ctrl+V"},
        {"Copy1", "&Copy", "Ctrl+C"},
        {"Sort1", "Co&llate", ""},
        {"README1", "&README", ""},
        {"License1", "&License", ""},
        {"Copy2", "Copy", ""},
        {"CollateWithOptions1", "Collate with &Options\u2026", ""},
        {"CollateAgain1", "Collate with Options &Again", "Ctrl+Shift+L"},
        {"Recover1", "&Recover Previous Table", ""},
        {"Undo1", "&Undo", "Ctrl+Z"},
        {"Redo1", "&Redo", "Ctrl+Shift+Z"},
        {"ResetColumnWidths1", "Reset &Column Widths", ""},
        {"About1", "&About Tallovar", ""},
        {"Reload1", "Reloa&d", "F5"},
    };
    auto window = CreateWindow();
    for (const MenuCase& c : items) {
        const QAction* action = window->findChild<QAction*>(QString::fromLatin1(c.name));
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->text(), c.caption) << c.name;
        EXPECT_EQ(action->shortcut().toString(), c.shortcut) << c.name;
        // Fails only when an icon would really be drawn in the menu. An action with no icon, or
        // with its icon hidden in menus, passes.
        EXPECT_FALSE(action->isIconVisibleInMenu() && !action->icon().isNull()) << c.name;
    }

    const QMenuBar* bar = window->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    // The top-level entries are compared in menu-bar order, together with their access keys.
    for (const QAction* action : bar->actions())
        menus << action->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&View", "&Tools", "&Help"}));

    // Lists a menu's entries in order. A submenu is given by its menu's object name; an entry with
    // no object name gives an empty string, which is how the two unnamed entries in Edit are
    // matched.
    const auto names = [](const QMenu* menu) {
        QStringList list;
        for (const QAction* action : menu->actions())
            list << (action->menu() ? action->menu()->objectName() : action->objectName());
        return list;
    };
    EXPECT_EQ(names(window->findChild<QMenu*>("File1")),
              QStringList({"Open1", "OpenRecent1", "Reload1", "Clear1", "Recover1", "Save1",
                           "Import1", "Export1", "Exit1"}));
    // A submenu's caption is its title, read from the QMenu and not from its action.
    EXPECT_EQ(window->findChild<QMenu*>("OpenRecent1")->title(), "Open Re&cent");
    EXPECT_EQ(window->findChild<QMenu*>("Import1")->title(), "Import");
    EXPECT_EQ(names(window->findChild<QMenu*>("Import1")),
              QStringList({"ModulesPosition1", "PlacementFile1", "ImportPartsList1"}));
    EXPECT_EQ(window->findChild<QMenu*>("Export1")->title(), "Export");
    EXPECT_EQ(names(window->findChild<QMenu*>("Export1")),
              QStringList({"ExportCsv1", "ExportXlsx1", "ExportChoices1"}));
    EXPECT_EQ(names(window->findChild<QMenu*>("Tools1")),
              QStringList({"CheckPlacement1", "CompareWith1", "MergeBoards1"}));
    EXPECT_EQ(names(window->findChild<QMenu*>("Edit1")),
              QStringList({"Undo1", "Redo1", "", "Paste1", "PasteSpecial1", "Copy1", "Sort1",
                           "CollateWithOptions1", "CollateAgain1", "", "FirstRowIsHeader1"}));
    EXPECT_EQ(names(window->findChild<QMenu*>("View1")), QStringList({"ResetColumnWidths1"}));
    EXPECT_EQ(names(window->findChild<QMenu*>("Help1")),
              QStringList({"README1", "License1", "About1"}));
    // PopupMenu1 holds only Copy2, which is separate from Edit's Copy1.
    EXPECT_EQ(names(window->findChild<QMenu*>("PopupMenu1")), QStringList({"Copy2"}));
}

}  // namespace
}  // namespace tallovar::testing

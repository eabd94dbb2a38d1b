#pragma once
// Menu shortcuts act before the focused widget sees the key. Line edits (the
// criteria box, the spin boxes, the grid's cell editor) claim Ctrl+C, Ctrl+V
// and Ctrl+X for themselves; this filter takes those keys back for the menus,
// runs the Edit menu's opening handler before one of its shortcuts acts, and
// swallows the key when its item is disabled.

#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

namespace tallovar {

class MenuShortcutFilter : public QObject {
  public:
    // `items` are the menu items whose shortcuts win over the widgets of
    // `window`; `editMenuOpening` runs before a shortcut of `editMenu` acts.
    MenuShortcutFilter(QWidget* window, QList<QAction*> items, QMenu* editMenu,
                       std::function<void()> editMenuOpening);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    [[nodiscard]] QAction* ItemFor(const QKeyEvent& key) const;
    [[nodiscard]] bool InWindow(QObject* watched) const;

    QWidget* window_;
    QList<QAction*> items_;
    QMenu* editMenu_;
    std::function<void()> editMenuOpening_;
};

}  // namespace tallovar

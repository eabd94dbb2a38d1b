#include "app/window/MenuShortcuts.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace tallovar {

MenuShortcutFilter::MenuShortcutFilter(QWidget* window, QList<QAction*> items, QMenu* editMenu,
                                       std::function<void()> editMenuOpening)
    : QObject(window),
      window_(window),
      items_(std::move(items)),
      editMenu_(editMenu),
      editMenuOpening_(std::move(editMenuOpening)) {}

QAction* MenuShortcutFilter::ItemFor(const QKeyEvent& key) const {
    const QKeySequence pressed(key.keyCombination());
    for (QAction* item : items_)
        if (!item->shortcut().isEmpty() && item->shortcut() == pressed) return item;
    return nullptr;
}

bool MenuShortcutFilter::InWindow(QObject* watched) const {
    // Dialogs and message boxes are windows of their own and keep their keys.
    const auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && widget->window() == window_;
}

bool MenuShortcutFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    if (!InWindow(watched)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QAction* item = ItemFor(*key);
    if (item == nullptr) return false;

    if (event->type() == QEvent::ShortcutOverride) {
        // As if the item were chosen from its opened menu: the menu's opening
        // handler first, which may enable or grey the item.
        if (editMenu_ != nullptr && editMenu_->actions().contains(item) && editMenuOpening_)
            editMenuOpening_();
        // Refused by the widget, so the shortcut map gets the key.
        key->ignore();
        return true;
    }
    // A key press reaching the widget means the shortcut did not act (its item
    // is disabled): the key is consumed all the same.
    return true;
}

}  // namespace tallovar

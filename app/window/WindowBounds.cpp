#include "app/window/WindowBounds.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tallovar {

namespace {

bool EnoughInSight(const QRect& bounds, const QRect& screen) {
    const QRect shown = bounds.intersected(screen);
    return shown.width() >= kMinVisible.width() && shown.height() >= kMinVisible.height();
}

}  // namespace

QRect PlaceOnScreens(QRect bounds, const QList<QRect>& screens) {
    if (screens.isEmpty()) return bounds;
    const QRect* home = nullptr;
    long long most = 0;
    for (const QRect& screen : screens) {
        if (!EnoughInSight(bounds, screen)) continue;
        const QRect shown = bounds.intersected(screen);
        const long long area = static_cast<long long>(shown.width()) * shown.height();
        if (home == nullptr || area > most) {
            home = &screen;
            most = area;
        }
    }
    const bool lost = home == nullptr;
    if (lost) home = &screens.front();
    // Sizes beyond the screen (up to 2^31 - 1 in a damaged file) shrink, and
    // what shrank goes wholly onto its screen.
    const QSize size(std::clamp(bounds.width(), 1, home->width()),
                     std::clamp(bounds.height(), 1, home->height()));
    const bool shrunk = size != bounds.size();
    bounds.setSize(size);
    if (lost) {
        bounds.moveCenter(home->center());
    } else if (shrunk) {
        bounds.moveLeft(std::clamp(bounds.left(), home->left(), home->right() + 1 - size.width()));
        bounds.moveTop(std::clamp(bounds.top(), home->top(), home->bottom() + 1 - size.height()));
    }
    return bounds;
}

WindowBounds::WindowBounds(QWidget* window)
    : QObject(window), window_(window), outer_(window->size()) {
    window->installEventFilter(this);
}

QSize WindowBounds::FrameExtra() const {
    return window_->frameGeometry().size() - window_->geometry().size();
}

// While maximised, the normal bounds: those the window returns to. A window
// shown maximised from the start still has them as they were set, frame
// included; once it has been shown normal, they are its inner bounds.
QRect WindowBounds::NormalBounds() const {
    const QRect normal = window_->normalGeometry();
    if (!frameApplied_) return {normal.topLeft(), outer_};
    const QPoint margin = window_->geometry().topLeft() - window_->frameGeometry().topLeft();
    return {normal.topLeft() - margin, normal.size() + FrameExtra()};
}

bool WindowBounds::ShownMaximized() const {
    return shown_ && Maximized();
}

int WindowBounds::Left() const {
    return ShownMaximized() ? NormalBounds().x() : window_->frameGeometry().x();
}

int WindowBounds::Top() const {
    return ShownMaximized() ? NormalBounds().y() : window_->frameGeometry().y();
}

int WindowBounds::Width() const {
    if (ShownMaximized()) return NormalBounds().width();
    return shown_ ? window_->frameGeometry().width() : outer_.width();
}

int WindowBounds::Height() const {
    if (ShownMaximized()) return NormalBounds().height();
    return shown_ ? window_->frameGeometry().height() : outer_.height();
}

void WindowBounds::SetLeft(int left) {
    window_->move(left, window_->pos().y());
}

void WindowBounds::SetTop(int top) {
    window_->move(window_->pos().x(), top);
}

void WindowBounds::SetWidth(int width) {
    outer_ = QSize(width, Height());
    window_->resize(outer_ - FrameExtra());
}

void WindowBounds::SetHeight(int height) {
    outer_ = QSize(Width(), height);
    window_->resize(outer_ - FrameExtra());
}

bool WindowBounds::Maximized() const {
    return window_->isMaximized() || (window_->windowState() & Qt::WindowMaximized) != 0;
}

void WindowBounds::SetMaximized(bool maximized) {
    Qt::WindowStates state = window_->windowState();
    state.setFlag(Qt::WindowMaximized, maximized);
    window_->setWindowState(state);
}

void WindowBounds::KeepOnScreens() {
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) screens.append(screen->availableGeometry());
    const QRect bounds(Left(), Top(), Width(), Height());
    const QRect placed = PlaceOnScreens(bounds, screens);
    if (placed.size() != bounds.size()) {
        SetWidth(placed.width());
        SetHeight(placed.height());
    }
    if (placed.topLeft() != bounds.topLeft()) window_->move(placed.topLeft());
}

bool WindowBounds::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    if (event->type() == QEvent::Show) shown_ = true;
    // A window shown maximised gets its frame taken off the normal bounds
    // when it first returns to them.
    if (event->type() == QEvent::WindowStateChange && frameKnown_ && !frameApplied_ &&
        !Maximized()) {
        frameApplied_ = true;
        window_->resize(outer_ - FrameExtra());
    }
    if (shown_ && !frameKnown_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::Show)) {
        // The frame's size arrives some time after the window is shown; without
        // a window manager there is no frame and the size stands as it is.
        const QSize extra = FrameExtra();
        if (extra != QSize(0, 0)) {
            frameKnown_ = true;
            // A maximised window keeps its size; the frame applies to the
            // normal bounds it returns to.
            if (!Maximized()) {
                frameApplied_ = true;
                window_->resize(outer_ - extra);
            }
        }
    }
    return false;
}

}  // namespace tallovar

/*
 * Presents a window's outer bounds, frame included, to the settings, and corrects the size once
 * the frame is known. The setters store the wanted outer size and resize the client area to that
 * size minus the current frame extra, which is zero before the window is shown. After the window
 * is shown, the event filter acts on the first Show, Move or Resize that reports a nonzero frame
 * and resizes once more to the outer size minus the real frame. Before showing, Width and Height
 * return the stored size.
 */
#include "app/WindowBounds.h"

#include <QEvent>
#include <QWidget>

namespace tallovar {

WindowBounds::WindowBounds(QWidget* window)
    : QObject(window), window_(window), outer_(window->size()) {
    window->installEventFilter(this);
}

QSize WindowBounds::FrameExtra() const {
    return window_->frameGeometry().size() - window_->geometry().size();
}

int WindowBounds::Left() const {
    return window_->frameGeometry().x();
}

int WindowBounds::Top() const {
    return window_->frameGeometry().y();
}

int WindowBounds::Width() const {
    return shown_ ? window_->frameGeometry().width() : outer_.width();
}

int WindowBounds::Height() const {
    return shown_ ? window_->frameGeometry().height() : outer_.height();
}

void WindowBounds::SetLeft(int left) {
    window_->move(left, window_->pos().y());
}

void WindowBounds::SetTop(int top) {
    window_->move(window_->pos().x(), top);
}

void WindowBounds::SetWidth(int width) {
    // The other dimension comes from Height(), which is the stored value until the window is
    // shown.
    outer_ = QSize(width, Height());
    window_->resize(outer_ - FrameExtra());
}

void WindowBounds::SetHeight(int height) {
    outer_ = QSize(Width(), height);
    window_->resize(outer_ - FrameExtra());
}

bool WindowBounds::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    if (event->type() == QEvent::Show) shown_ = true;
    if (shown_ && !frameKnown_ &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::Show)) {
        // The frame's size arrives some time after the window is shown; without
        // a window manager there is no frame and the size stands as it is.
        const QSize extra = FrameExtra();
        if (extra != QSize(0, 0)) {
            frameKnown_ = true;
            window_->resize(outer_ - extra);
        }
    }
    // Events are only watched, never consumed.
    return false;
}

}  // namespace tallovar

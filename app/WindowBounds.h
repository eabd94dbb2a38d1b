#pragma once
// The outer bounds of a top-level window, frame included, as the settings
// store them. The window system tells the frame's size only once the window
// is on the screen, so a size set before then is kept and applied to the
// frame as soon as its size is known; reading gives the same numbers back,
// and a window does not grow by its frame on every start.

#include <QObject>
#include <QSize>

class QWidget;

namespace tallovar {

class WindowBounds : public QObject {
  public:
    explicit WindowBounds(QWidget* window);

    [[nodiscard]] int Left() const;
    [[nodiscard]] int Top() const;
    [[nodiscard]] int Width() const;
    [[nodiscard]] int Height() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    [[nodiscard]] QSize FrameExtra() const;

    QWidget* window_;
    QSize outer_;  // the outer size wanted until the frame is known
    bool shown_ = false;
    bool frameKnown_ = false;
};

}  // namespace tallovar

#pragma once
// The outer bounds of a top-level window, frame included, as the settings
// store them. The window system tells the frame's size only once the window
// is on the screen, so a size set before then is kept and applied to the
// frame as soon as its size is known; reading gives the same numbers back,
// and a window does not grow by its frame on every start.

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace tallovar {

// Where outer bounds go on screens (their available areas; the primary one
// first): a rectangle with less than kMinVisible in sight on every screen is
// centred on the primary one, and one larger than the area of the screen it
// ends up on shrinks to that area and moves inside it.
inline constexpr QSize kMinVisible(100, 50);
[[nodiscard]] QRect PlaceOnScreens(QRect bounds, const QList<QRect>& screens);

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
    // While maximised, the bounds above are those the window returns to.
    [[nodiscard]] bool Maximized() const;
    void SetMaximized(bool maximized);
    // Brings bounds restored from the settings onto the screens, as
    // PlaceOnScreens says.
    void KeepOnScreens();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    [[nodiscard]] QSize FrameExtra() const;
    [[nodiscard]] bool ShownMaximized() const;
    [[nodiscard]] QRect NormalBounds() const;

    QWidget* window_;
    QSize outer_;  // the outer size wanted until the frame is known
    bool shown_ = false;
    bool frameKnown_ = false;
    bool frameApplied_ = false;  // the frame is off the normal bounds
};

}  // namespace tallovar

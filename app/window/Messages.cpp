#include "app/window/Messages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QStringListModel>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

#include "core/table/Errors.h"

namespace tallovar {

namespace {

MessageHook& Hook() {
    static MessageHook hook;
    return hook;
}

QString FromLocal8Bit(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int kLongLines = 25;
constexpr qsizetype kLongCharacters = 2000;
constexpr int kWrapColumn = 72;  // characters on a line of the scrollable box

// Where a box of size goes: centred over the area, kept inside the screen.
QPoint CentredPosition(const QSize& size, const QRect& over, const QRect& screen) {
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(over.center());
    if (!screen.isEmpty()) {
        frame.moveLeft(
            std::max(screen.left(), std::min(frame.left(), screen.right() + 1 - size.width())));
        frame.moveTop(
            std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - size.height())));
    }
    return frame.topLeft();
}

QScreen* ScreenOf(const QWidget* over) {
    QScreen* screen = over != nullptr ? over->screen() : QGuiApplication::screenAt(QCursor::pos());
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

void Centre(QWidget* box, QWidget* over) {
    QScreen* screen = ScreenOf(over);
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    const QRect target = over != nullptr ? over->frameGeometry() : area;
    box->move(CentredPosition(box->frameGeometry().size(), target, area));
}

// A box that centres itself as it is shown: after its own show handling has
// given it its final size, before the window system places it.
template <class Box>
class Centred : public Box {
  public:
    template <class... Args>
    explicit Centred(QWidget* over, Args&&... args)
        : Box(std::forward<Args>(args)..., over), over_(over) {}

  protected:
    void showEvent(QShowEvent* event) override {
        Box::showEvent(event);
        Centre(this, over_);
    }

  private:
    QPointer<QWidget> over_;
};

// A long text broken into lines at spaces (a word longer than a line stays
// whole). A list of lines of one height shows a million references at once,
// where a text view lays out seconds of text first.
QStringList BrokenIntoLines(const QString& text) {
    QStringList lines;
    lines.reserve(text.size() / kWrapColumn + 1);
    qsizetype lineStart = 0;
    qsizetype lastSpace = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\n')) {
            lines.append(text.sliced(lineStart, i - lineStart));
            lineStart = i + 1;
            lastSpace = -1;
            continue;
        }
        if (ch == QLatin1Char(' ')) lastSpace = i;
        if (i - lineStart >= kWrapColumn && lastSpace > lineStart) {
            lines.append(text.sliced(lineStart, lastSpace - lineStart));
            lineStart = lastSpace + 1;
            lastSpace = -1;
        }
    }
    lines.append(text.sliced(lineStart));
    return lines;
}

std::unique_ptr<QDialog> LongMessageBox(MessageKind kind, const QString& text, QWidget* over) {
    auto box = std::make_unique<Centred<QDialog>>(over);
    box->setWindowTitle(ApplicationTitle());
    auto* layout = new QVBoxLayout(box.get());
    auto* row = new QHBoxLayout;
    if (kind == MessageKind::Error) {
        auto* icon = new QLabel(box.get());
        const int size =
            box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box.get());
        icon->setPixmap(box->style()
                            ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, box.get())
                            .pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
    }
    auto* lines = new QStringListModel(BrokenIntoLines(text), box.get());
    auto* view = new QListView(box.get());
    view->setObjectName(QStringLiteral("MessageText"));
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setModel(lines);
    row->addWidget(view, 1);
    layout->addLayout(row, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
    layout->addWidget(buttons);
    // Bounded: a fraction of the screen, whatever the text's length.
    QScreen* screen = ScreenOf(over);
    const QSize area = screen != nullptr ? screen->availableGeometry().size() : QSize(1024, 768);
    box->resize(std::min(640, area.width() * 3 / 4), std::min(420, area.height() * 3 / 4));
    return box;
}

}  // namespace

bool IsLongMessage(const QString& text) {
    return text.size() > kLongCharacters || text.count(QLatin1Char('\n')) >= kLongLines;
}

std::unique_ptr<QDialog> MessageBoxFor(MessageKind kind, const QString& text, QWidget* over) {
    std::unique_ptr<QDialog> box;
    if (IsLongMessage(text)) {
        box = LongMessageBox(kind, text, over);
    } else {
        box = std::make_unique<Centred<QMessageBox>>(
            over, kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
            ApplicationTitle(), text, QMessageBox::Ok);
        static_cast<QMessageBox*>(box.get())->setTextFormat(Qt::PlainText);
    }
    return box;
}

namespace {

// The active window; just after a file dialog has closed, none is active
// yet, and the main window stands in.
QWidget* BoxOwner() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && qobject_cast<QMainWindow*>(widget) != nullptr) return widget;
    return nullptr;
}

// Tied to its owner, so the window manager keeps it in front.
void ShowBox(MessageKind kind, const QString& text) {
    const std::unique_ptr<QDialog> box = MessageBoxFor(kind, text, BoxOwner());
    // A busy cursor of the command must not hide the box's own.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box->exec();
    if (busy) QApplication::restoreOverrideCursor();
}

void Show(MessageKind kind, const QString& text) {
    if (Hook())
        Hook()(kind, text);
    else
        ShowBox(kind, text);
}

}  // namespace

MessageHook SetMessageHook(MessageHook hook) {
    MessageHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

QString ApplicationTitle() {
    return QCoreApplication::applicationName();
}

void ShowMessage(const QString& text) {
    Show(MessageKind::Message, text);
}

void ShowMessage(const std::string& text) {
    ShowMessage(FromLocal8Bit(text));
}

void ShowError(const std::string& text) {
    Show(MessageKind::Error, FromLocal8Bit(ErrorBoxText(text)));
}

void ShowError(const std::exception& error) {
    Show(MessageKind::Error, FromLocal8Bit(ErrorBoxText(error)));
}

void RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

}  // namespace tallovar

#include "app/window/ToolBar.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "app/window/FlowLayout.h"
#include "app/window/Icons.h"
#include "app/window/SpinEdit.h"

namespace tallovar {

namespace {

constexpr int kButtonWidth = 25;
constexpr int kButtonHeight = 22;
constexpr int kLabelHeight = 22;
constexpr int kSpinHeight = 26;
constexpr int kCaptionGap = 4;  // between a caption and the box it names

// Buttons show their hint and never take the keyboard focus.
QToolButton* Button(QWidget* parent, const char* name, const QIcon& icon, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(hint);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    return button;
}

// A gap between groups of buttons.
QWidget* Gap(QWidget* parent, const char* name, int width) {
    auto* gap = new QWidget(parent);
    gap->setObjectName(QString::fromLatin1(name));
    gap->setFixedSize(width, kButtonHeight);
    return gap;
}

// A gap with a vertical line in its middle; the layout may take its width
// away at the end of a row.
class DividerLine : public QFrame {
  public:
    DividerLine(QWidget* parent, int width) : QFrame(parent), width_(width) {
        setFrameShape(QFrame::VLine);
        setFrameShadow(QFrame::Sunken);
        setFixedHeight(kButtonHeight);
        setMinimumWidth(0);
        setMaximumWidth(width);
    }
    [[nodiscard]] QSize sizeHint() const override { return {width_, kButtonHeight}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, kButtonHeight}; }

  private:
    int width_;
};

QWidget* Divider(QWidget* parent, const char* name, int width) {
    auto* line = new DividerLine(parent, width);
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

// The design widths suit a small dialog font; with a larger desktop font a
// caption gets the room it needs instead of being cut off.
int CaptionWidth(const QWidget* widget, int designWidth) {
    return std::max(designWidth, widget->sizeHint().width() + kCaptionGap);
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, int width) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFixedSize(CaptionWidth(label, width), kLabelHeight);
    return label;
}

TSpinEdit* Spin(QWidget* parent, const char* name, int value, int width) {
    auto* spin = new TSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetValue(value);
    spin->setFixedSize(width, kSpinHeight);
    return spin;
}

}  // namespace

TToolBar::TToolBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ToolBar1"));
    auto* layout = new FlowLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);

    // Created in the keyboard's order (the focus moves through the options as
    // SortIndex1, Skip1, SkipIndex1, Criteria1, CompRefSpin1), laid out below
    // in the toolbar's order.
    SortIndex1 = Spin(this, "SortIndex1", 4, 65);
    Skip1 = new QCheckBox(QStringLiteral("Skip - Index:"), this);
    Skip1->setObjectName(QStringLiteral("Skip1"));
    Skip1->setChecked(true);
    Skip1->setFixedSize(CaptionWidth(Skip1, 97), kLabelHeight);
    SkipIndex1 = Spin(this, "SkipIndex1", 7, 62);
    Criteria1 = new QLineEdit(QStringLiteral("0"), this);
    Criteria1->setObjectName(QStringLiteral("Criteria1"));
    Criteria1->setFixedSize(72, kLabelHeight);
    Criteria1->setMaxLength(std::numeric_limits<int>::max());  // no limit of its own
    CompRefSpin1 = Spin(this, "CompRefSpin1", 0, 50);

    ToolButton5 = Button(this, "ToolButton5", ClearIcon(), QStringLiteral("Clear"));
    PasteButton1 = Button(this, "PasteButton1", PasteIcon(), QStringLiteral("Paste"));
    ModPosBtn1 = Button(this, "ModPosBtn1", ImportPositionsIcon(),
                        QStringLiteral("Import Modules Position file"));
    SortButton1 = Button(this, "SortButton1", CollateIcon(), QStringLiteral("Collate"));
    CollateOptionsButton1 = Button(this, "CollateOptionsButton1", CollateIcon(),
                                   QStringLiteral("Collate with Options Again (Ctrl+Shift+L)"));
    QWidget* toolButton3 = Gap(this, "ToolButton3", 8);
    CopyButton1 = Button(this, "CopyButton1", CopyIcon(), QStringLiteral("Copy"));
    QWidget* toolButton6 = Gap(this, "ToolButton6", 8);
    Label3 = Label(this, "Label3", QStringLiteral("Comp Ref Idx:"), 83);
    QWidget* toolButton8 = Divider(this, "ToolButton8", 15);
    Label2 = Label(this, "Label2", QStringLiteral("Sort Index:"), 62);
    QWidget* toolButton7 = Divider(this, "ToolButton7", 15);
    Label1 = Label(this, "Label1", QStringLiteral("Skip Criteria:"), 75);

    for (QWidget* widget :
         {static_cast<QWidget*>(ToolButton5), static_cast<QWidget*>(PasteButton1),
          static_cast<QWidget*>(ModPosBtn1), static_cast<QWidget*>(SortButton1),
          static_cast<QWidget*>(CollateOptionsButton1), toolButton3,
          static_cast<QWidget*>(CopyButton1), toolButton6, static_cast<QWidget*>(Label3),
          static_cast<QWidget*>(CompRefSpin1), toolButton8, static_cast<QWidget*>(Label2),
          static_cast<QWidget*>(SortIndex1), toolButton7, static_cast<QWidget*>(Skip1),
          static_cast<QWidget*>(SkipIndex1), static_cast<QWidget*>(Label1),
          static_cast<QWidget*>(Criteria1)})
        layout->addWidget(widget);
    for (QWidget* divider : {toolButton8, toolButton7})
        layout->SetDivider(divider);
    // A wrap never parts a caption from its box.
    for (QWidget* caption : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label2),
                             static_cast<QWidget*>(Skip1), static_cast<QWidget*>(Label1)})
        layout->KeepWithNext(caption);
}

ColumnOptions TToolBar::Options() const {
    ColumnOptions options;
    options.CompRefIndex = CompRefSpin1->Value();
    options.SortIndex = SortIndex1->Value();
    options.DoSkip = Skip1->isChecked();
    options.SkipIndex = SkipIndex1->Value();
    options.Criteria = Criteria1->text().toLocal8Bit().toStdString();
    return options;
}

void TToolBar::paintEvent(QPaintEvent* /*event*/) {
    // The style's own toolbar panel, so the bar looks like the desktop's.
    QPainter painter(this);
    QStyleOptionToolBar option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    style()->drawPrimitive(QStyle::PE_PanelToolBar, &option, &painter, this);
}

}  // namespace tallovar

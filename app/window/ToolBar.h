#pragma once
// ToolBar1: the command buttons and the widgets of the five column options,
// one row along the top of the window that wraps onto further rows when the
// window is narrow.

#include <QWidget>

#include "core/table/ColumnOptions.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tallovar {

class TSpinEdit;

class TToolBar : public QWidget {
    Q_OBJECT

  public:
    explicit TToolBar(QWidget* parent = nullptr);

    // The column options as the widgets hold them now.
    [[nodiscard]] ColumnOptions Options() const;

    // Left to right, as laid out.
    QToolButton* ToolButton5;            // Clear
    QToolButton* PasteButton1;           // Paste
    QToolButton* ModPosBtn1;             // module-position import
    QToolButton* SortButton1;            // Collate
    QToolButton* CollateOptionsButton1;  // Collate with the kept options
    QToolButton* CopyButton1;            // Copy
    QLabel* Label3;
    TSpinEdit* CompRefSpin1;
    QLabel* Label2;
    TSpinEdit* SortIndex1;
    QCheckBox* Skip1;
    TSpinEdit* SkipIndex1;
    QLabel* Label1;
    QLineEdit* Criteria1;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tallovar

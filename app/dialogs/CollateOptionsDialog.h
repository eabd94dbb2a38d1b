#pragma once
// Edit > Collate with Options...: a dialog over the options of the collate
// with options. Column pickers name the columns by their header cells when
// the table's first row is a header. Showing goes through a hook, so tests can
// answer the dialog without a modal window.

#include <QDialog>
#include <functional>
#include <optional>

#include "core/collate/OptionsCollate.h"
#include "core/table/CellTable.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace tallovar {

class CollateOptionsDialog : public QDialog {
    Q_OBJECT

  public:
    CollateOptionsDialog(const CellTable& table, const CollateOptions& options,
                         QWidget* parent = nullptr);

    // The options as the widgets hold them now.
    [[nodiscard]] CollateOptions Options() const;

  private:
    void Show(const CollateOptions& options);

    int colCount_ = 0;
    QListWidget* keyColumns_ = nullptr;
    QComboBox* refColumn_ = nullptr;
    QComboBox* quantityColumn_ = nullptr;  // item 0: none
    QCheckBox* doNotFitAny_ = nullptr;
    QListWidget* doNotFitColumns_ = nullptr;
    QLineEdit* doNotFitWords_ = nullptr;
    QComboBox* doNotFitHandling_ = nullptr;
    QCheckBox* splitReferences_ = nullptr;
    QComboBox* referenceOrder_ = nullptr;
    QComboBox* separator_ = nullptr;
    QCheckBox* ranges_ = nullptr;
    QSpinBox* boards_ = nullptr;   // 0: no Order Qty column
    QLineEdit* spares_ = nullptr;  // "10%", "2" or empty
    QCheckBox* showConflicts_ = nullptr;
    QCheckBox* mergeNearDuplicates_ = nullptr;
    QCheckBox* groupByReferenceClass_ = nullptr;
};

// Answers a shown dialog: the options chosen, or nothing for a cancel.
using CollateOptionsHook = std::function<std::optional<CollateOptions>(
    const CellTable& table, const CollateOptions& current)>;
// Replaces the hook (an empty hook brings back the real dialog); gives the
// one it replaced.
CollateOptionsHook SetCollateOptionsHook(CollateOptionsHook hook);

// Shows the dialog with the current options; the chosen ones, or nothing.
[[nodiscard]] std::optional<CollateOptions> AskCollateOptions(const CellTable& table,
                                                              const CollateOptions& current,
                                                              QWidget* parent);

}  // namespace tallovar

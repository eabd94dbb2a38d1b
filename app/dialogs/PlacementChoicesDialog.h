#pragma once
// The one dialog of each placement command: the files (one for the import,
// the board's sides for the check), the reference column with the names row 1
// gives the columns, the units (import) and the do-not-fit words and columns
// (check).

#include <QDialog>

#include "app/dialogs/PlacementDialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tallovar {

class PlacementChoicesDialog : public QDialog {
    Q_OBJECT

  public:
    PlacementChoicesDialog(PlacementCommand command, const CellTable& table,
                           const PlacementChoices& proposed, const QString& folder,
                           QWidget* parent = nullptr);

    // The choices as the dialog shows them; nothing while one cannot be read
    // (no file, do-not-fit columns that are no list of numbers).
    [[nodiscard]] std::optional<PlacementChoices> Choices() const;

  private:
    void ChooseFiles();
    void Update();

    PlacementCommand command_;
    QString folder_;
    QListWidget* files_ = nullptr;
    QPushButton* remove_ = nullptr;
    QComboBox* refColumn_ = nullptr;
    QComboBox* units_ = nullptr;
    QLineEdit* dnpWords_ = nullptr;
    QLineEdit* dnpColumns_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace tallovar

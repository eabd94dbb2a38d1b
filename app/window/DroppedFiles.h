#pragma once
// Files dropped on the window: a .tab, .tsv or .txt file opens as a
// tab-delimited table as File > Open does, a .pos file is imported as
// File > Import does, a .csv file opens the parts-list import dialog.

#include <QList>
#include <QString>

class QMimeData;

namespace tallovar {

struct DroppedFile {
    enum class Kind { Table, ModulePositions, PartsList };
    Kind FileKind;
    QString Path;
};

// The local files of the drop that the window takes, in the drop's order;
// the suffix is matched without case.
[[nodiscard]] QList<DroppedFile> DroppedFiles(const QMimeData& data);

}  // namespace tallovar

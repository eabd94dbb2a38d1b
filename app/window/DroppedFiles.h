#pragma once
// Files dropped on the window, named on its command line or chosen from
// File > Open Recent: a .tab, .tsv or .txt file opens as a tab-delimited
// table as File > Open does, a .pos file is imported as File > Import does,
// a .csv or .xlsx file opens the parts-list import dialog.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QMimeData;

namespace tallovar {

struct DroppedFile {
    enum class Kind { Table, ModulePositions, PartsList };
    Kind FileKind;
    QString Path;
};

// What the window does with the file at `path`, by its suffix (matched
// without case); nothing for a file it does not take.
[[nodiscard]] std::optional<DroppedFile> FileToOpen(const QString& path);

// The local files of the drop that the window takes, in the drop's order.
[[nodiscard]] QList<DroppedFile> DroppedFiles(const QMimeData& data);

// The command line's files that the window takes, in order, as absolute
// paths; the others go to `refused` as given.
[[nodiscard]] QList<DroppedFile> NamedFiles(const QStringList& paths, QStringList& refused);

}  // namespace tallovar

/*
 * Sorts paths by their suffix into the three kinds of file the window opens. Drops and command
 * lines both pass through FileToOpen, so one set of suffixes decides for both. A drop keeps only
 * local files and skips the others silently, while the command line hands its unwanted paths back
 * to the caller.
 */
#include "app/window/DroppedFiles.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace tallovar {

std::optional<DroppedFile> FileToOpen(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    // Compared without case, so "PARTS.CSV" is taken as a parts list just as "parts.csv" is.
    const auto is = [&suffix](const char* wanted) {
        return suffix.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
    };
    if (is("tab") || is("tsv") || is("txt")) return DroppedFile{DroppedFile::Kind::Table, path};
    if (is("pos")) return DroppedFile{DroppedFile::Kind::ModulePositions, path};
    if (is("csv") || is("xlsx")) return DroppedFile{DroppedFile::Kind::PartsList, path};
    return std::nullopt;
}

QList<DroppedFile> DroppedFiles(const QMimeData& data) {
    QList<DroppedFile> files;
    if (!data.hasUrls()) return files;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) continue;
        if (const auto file = FileToOpen(url.toLocalFile())) files.append(*file);
    }
    return files;
}

QList<DroppedFile> NamedFiles(const QStringList& paths, QStringList& refused) {
    QList<DroppedFile> files;
    for (const QString& path : paths) {
        // Made absolute here, so a relative name still opens later from any working folder;
        // refused paths keep the spelling they were given.
        if (const auto file = FileToOpen(QFileInfo(path).absoluteFilePath()))
            files.append(*file);
        else
            refused.append(path);
    }
    return files;
}

}  // namespace tallovar

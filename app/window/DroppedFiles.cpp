#include "app/window/DroppedFiles.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace tallovar {

QList<DroppedFile> DroppedFiles(const QMimeData& data) {
    QList<DroppedFile> files;
    if (!data.hasUrls()) return files;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        const QString suffix = QFileInfo(path).suffix();
        const auto is = [&suffix](const char* wanted) {
            return suffix.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
        };
        if (is("tab") || is("tsv") || is("txt"))
            files.append({DroppedFile::Kind::Table, path});
        else if (is("pos"))
            files.append({DroppedFile::Kind::ModulePositions, path});
        else if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
            files.append({DroppedFile::Kind::PartsList, path});
    }
    return files;
}

}  // namespace tallovar

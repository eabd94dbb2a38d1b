// TForm1's files from outside the window: the command line's files, taken as
// dropped files are; File > Open Recent; File > Reload.
#include <QDir>
#include <QFileInfo>

#include "app/window/Messages.h"
#include "app/window/OpenFileWatch.h"
#include "app/window/RecentFilesMenu.h"
#include "app/window/Unit1.h"

namespace tallovar {

void TForm1::OpenFiles(const QStringList& paths) {
    QStringList refused;
    const QList<DroppedFile> files = NamedFiles(paths, refused);
    // After the window has been shown, as a drop is taken after the drop.
    QMetaObject::invokeMethod(
        this,
        [this, files, refused] {
            for (const QString& path : refused)
                ShowMessage(QStringLiteral("Tallovar opens .tab, .tsv, .txt, .pos, .csv and "
                                           ".xlsx files, not %1.")
                                .arg(path));
            OpenDroppedFiles(files);
        },
        Qt::QueuedConnection);
}

void TForm1::OpenRecentFile(const QString& path) {
    const std::optional<DroppedFile> file = FileToOpen(path);
    if (!file || !QFileInfo::exists(path)) {
        recent_->Remove(path);
        ShowMessage(QStringLiteral("%1 is no longer there; it has been taken off the recent files.")
                        .arg(QDir::toNativeSeparators(path)));
        return;
    }
    OpenDroppedFiles({*file});
}

void TForm1::Reload1Click() {
    const QString path = watch_->Path();
    if (path.isEmpty()) return;
    RunCommand([&] { OpenTabFile(path); });
}

}  // namespace tallovar

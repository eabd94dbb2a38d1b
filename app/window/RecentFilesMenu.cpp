/*
 * Keeps the recent-file list as byte strings in the file system's encoding, turning them into
 * QString only for Files and the menu. Load, Add and Remove each rebuild the whole menu from
 * Files. Add and Remove set changed_, so Save writes only after a change; Load and Save clear it.
 * Ordering and doubles are left to WithRecentFile and WithoutRecentFile.
 */
#include "app/window/RecentFilesMenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include "settings/RecentFiles.h"
#include "settings/SettingsFile.h"

namespace tallovar {

RecentFilesMenu::RecentFilesMenu(QMenu* menu, std::function<void(const QString&)> open)
    : QObject(menu), menu_(menu), open_(std::move(open)) {
    Rebuild();
}

void RecentFilesMenu::Load(const SettingsFile& settings) {
    files_ = settings.RecentFiles();
    changed_ = false;
    Rebuild();
}

void RecentFilesMenu::Save(const SettingsFile& settings) {
    if (!changed_) return;
    settings.KeepRecentFiles(files_);
    changed_ = false;
}

void RecentFilesMenu::Add(const QString& path) {
    files_ = WithRecentFile(std::move(files_), QFile::encodeName(path).toStdString());
    changed_ = true;
    Rebuild();
}

void RecentFilesMenu::Remove(const QString& path) {
    files_ = WithoutRecentFile(std::move(files_), QFile::encodeName(path).toStdString());
    changed_ = true;
    Rebuild();
}

QStringList RecentFilesMenu::Files() const {
    QStringList files;
    for (const std::string& file : files_)
        files.append(QFile::decodeName(QByteArray::fromStdString(file)));
    return files;
}

void RecentFilesMenu::Rebuild() {
    // The item chosen may be running this: the old items go once it is done.
    for (QAction* old : menu_->actions()) {
        menu_->removeAction(old);
        // With its name cleared, a lookup by RecentFileN cannot find an old item in the time
        // before it is deleted.
        old->setObjectName(QString());
        old->deleteLater();
    }
    const QStringList files = Files();
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Items 1 to 9 get their digit as access key, the tenth 0.
        QString caption = QDir::toNativeSeparators(files[i]);
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        // For example, the third file gets "&3 path" and the tenth "&0 path", and an eleventh gets
        // &1 again; the doubled ampersands above show as one instead of marking a key.
        caption = QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(caption);
        QAction* item = menu_->addAction(caption);
        item->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        item->setIconVisibleInMenu(false);
        connect(item, &QAction::triggered, this, [this, path = files[i]] { open_(path); });
    }
    menu_->setEnabled(!files.isEmpty());
}

}  // namespace tallovar

#pragma once
// File > Open Recent: one item per file opened last, newest first, numbered
// for the keyboard. The list is read from the settings file when the window
// starts and written back when it closes (settings/RecentFiles.h).

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace tallovar {
class SettingsFile;
}

namespace tallovar {

class RecentFilesMenu : public QObject {
    Q_OBJECT

  public:
    // Choosing an item calls `open` with its path. The menu belongs to the
    // caller.
    RecentFilesMenu(QMenu* menu, std::function<void(const QString&)> open);

    // The list in the settings file; an unreadable file throws as the
    // settings store does. Save writes only a list that changed since Load,
    // so that closing the window does not commit the file twice for nothing.
    void Load(const SettingsFile& settings);
    void Save(const SettingsFile& settings);

    // The file was opened: it comes first.
    void Add(const QString& path);
    // The file is gone: it leaves the list.
    void Remove(const QString& path);
    [[nodiscard]] QStringList Files() const;

  private:
    void Rebuild();

    QMenu* menu_;
    std::function<void(const QString&)> open_;
    std::vector<std::string> files_;  // as the file system spells them
    bool changed_ = false;
};

}  // namespace tallovar

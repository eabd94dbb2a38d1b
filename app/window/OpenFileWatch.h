#pragma once
// The file the table was opened from or saved to, watched on disk. When
// another program changes it, the status line says so and offers File >
// Reload, with a button beside the text; nothing is read again until the
// user asks.

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

class QAction;
class QStatusBar;
class QToolButton;

namespace tallovar {

class OpenFileWatch : public QObject {
    Q_OBJECT

  public:
    // `reload` is File > Reload: enabled while there is a file to read again.
    OpenFileWatch(QStatusBar* bar, QAction* reload);

    // The table now holds what the file at `path` holds.
    void Watch(const QString& path);
    [[nodiscard]] QString Path() const { return path_; }
    // Whether the file changed since Watch, so that Reload is offered.
    [[nodiscard]] bool Offered() const;

  private:
    void FileChanged();
    [[nodiscard]] bool SameAsWatched() const;

    QFileSystemWatcher watcher_;
    QStatusBar* bar_;
    QAction* reload_;
    QToolButton* offer_;
    QString path_;
    // What the file looked like when the table matched it: a save of our own
    // also tells the watcher, and is no change to offer.
    QDateTime modified_;
    qint64 size_ = -1;
};

}  // namespace tallovar

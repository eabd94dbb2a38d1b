/*
 * Watches one file and, when it no longer matches the modification time and size recorded by
 * Watch, says so on the status bar and shows a button that triggers the reload action. Watch must
 * come first: it records that state, enables the action and hides the button. Each fileChanged
 * signal is then checked against the record, so a notice whose file still matches shows nothing.
 */
#include "app/window/OpenFileWatch.h"

#include <QAction>
#include <QFileInfo>
#include <QStatusBar>
#include <QToolButton>

namespace tallovar {

OpenFileWatch::OpenFileWatch(QStatusBar* bar, QAction* reload)
    : QObject(bar), bar_(bar), reload_(reload), offer_(new QToolButton(bar)) {
    offer_->setObjectName(QStringLiteral("ReloadOffer1"));
    offer_->setText(QStringLiteral("Reload"));
    offer_->setAutoRaise(true);
    offer_->hide();
    bar_->addPermanentWidget(offer_);
    reload_->setEnabled(false);
    connect(offer_, &QToolButton::clicked, reload_, &QAction::trigger);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &OpenFileWatch::FileChanged);
}

void OpenFileWatch::Watch(const QString& path) {
    // One path at a time: the old one stops being watched before the new one is added.
    if (!path_.isEmpty()) watcher_.removePath(path_);
    path_ = path;
    const QFileInfo file(path);
    modified_ = file.lastModified();
    size_ = file.size();
    watcher_.addPath(path);
    reload_->setEnabled(true);
    offer_->hide();
}

bool OpenFileWatch::Offered() const {
    return offer_->isVisibleTo(bar_);
}

bool OpenFileWatch::SameAsWatched() const {
    const QFileInfo file(path_);
    return file.exists() && file.lastModified() == modified_ && file.size() == size_;
}

void OpenFileWatch::FileChanged() {
    // A program that saves by writing a new file and renaming it over the old
    // one ends the watch on the old one: the new one is watched from here on.
    const bool exists = QFileInfo::exists(path_);
    if (exists && !watcher_.files().contains(path_)) watcher_.addPath(path_);
    // A deleted file fails this check too, and so reaches the message below.
    if (SameAsWatched()) return;
    const QString name = QFileInfo(path_).fileName();
    if (!exists) {
        bar_->showMessage(QStringLiteral("%1 is no longer on disk").arg(name));
        return;
    }
    bar_->showMessage(QStringLiteral("%1 changed on disk: File > Reload reads it again").arg(name));
    offer_->show();
}

}  // namespace tallovar

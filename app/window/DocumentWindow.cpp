/*
 * Reads a text file whole and shows it in a separate read-only window that belongs to the caller's
 * widget. The file is read and decoded as UTF-8 before any widget is made, so an unreadable file
 * throws EFOpenError, carrying the path as file system bytes, and no empty window is left behind.
 */
#include "app/window/DocumentWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "app/window/Messages.h"
#include "core/table/Errors.h"

namespace tallovar {

void ShowDocument(const QString& path, QWidget* parent) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(QFile::encodeName(path).toStdString());
    const QString text = QString::fromUtf8(file.readAll());

    auto* window = new QWidget(parent, Qt::Window);
    // The window deletes itself when closed, so each call's window frees its own widgets and
    // nothing has to keep a pointer to it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("DocumentWindow"));
    window->setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - ") + ApplicationTitle());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QPlainTextEdit(window);
    view->setReadOnly(true);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(text);
    layout->addWidget(view);
    window->resize(680, 520);
    window->show();
}

}  // namespace tallovar

/*
 * Reads and writes the system clipboard's plain text, converting between Qt's Unicode strings and
 * the locale's 8-bit text; reading gives an empty string when the clipboard holds no text.
 */
#include "app/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tallovar {

bool ClipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

std::string ClipboardText() {
    if (!ClipboardHasText()) return {};
    return QGuiApplication::clipboard()->text().toLocal8Bit().toStdString();
}

void SetClipboardText(const std::string& text) {
    QGuiApplication::clipboard()->setText(
        QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace tallovar

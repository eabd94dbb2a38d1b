#include "app/window/Clipboard.h"

#include <QByteArrayView>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

#include "core/text/TextEncoding.h"

namespace tallovar {

namespace {

constexpr QLatin1String kPlainText("text/plain");

// Whether the clipboard may carry these bytes as they are: exactly when
// converting them to a QString and back gives them again. Qt 6 takes the
// locale's 8-bit text to be UTF-8 everywhere but on Windows; the conversion
// replaces invalid UTF-8 and drops a byte order mark at the start.
bool TravelsAsItsBytes(const std::string& text) {
#ifdef Q_OS_WIN
    Q_UNUSED(text);
    return false;
#else
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    return bytes.isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF");
#endif
}

// Plain text held as its UTF-8 bytes, which is what the clipboard hands out
// for "text/plain" anyway. A whole table's copy runs to hundreds of megabytes:
// as a QString it would take twice the memory and a second or more to convert.
class Utf8Text final : public QMimeData {
  public:
    explicit Utf8Text(std::string text) : text_(std::move(text)) {}

    [[nodiscard]] const std::string& Text() const { return text_; }
    [[nodiscard]] QStringList formats() const override { return {QString(kPlainText)}; }
    [[nodiscard]] bool hasFormat(const QString& mimeType) const override {
        return mimeType == kPlainText;
    }

  protected:
    [[nodiscard]] QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != kPlainText) return {};
        // A copy of its own: the clipboard may send it to another program
        // after this text has been replaced.
        return QByteArray(text_.data(), static_cast<qsizetype>(text_.size()));
    }

  private:
    std::string text_;
};

}  // namespace

bool ClipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

std::string ClipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasText()) return {};
    // Our own copy, still on the clipboard, gives back the bytes it holds.
    if (const auto* own = dynamic_cast<const Utf8Text*>(data)) return own->Text();
    return data->text().toLocal8Bit().toStdString();
}

void SetClipboardText(std::string text) {
    QClipboard& clipboard = *QGuiApplication::clipboard();
#ifndef Q_OS_WIN
    // Bytes that are not UTF-8 (a file from a Windows tool) would each become
    // U+FFFD: they are read as Windows-1252 instead, as the parts-list import
    // reads them, so every character reaches the other program.
    text = TextAsUtf8(std::move(text));
#endif
    if (TravelsAsItsBytes(text)) {
        clipboard.setMimeData(std::make_unique<Utf8Text>(std::move(text)).release());
        return;
    }
    clipboard.setText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace tallovar

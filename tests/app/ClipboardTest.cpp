// The clipboard's plain text: what Copy puts there must read, in this program
// and in any other, exactly as the text converted through a QString would.
#include "app/window/Clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <ostream>
#include <string>

#include "core/text/TextEncoding.h"

namespace tallovar::testing {
namespace {

const QString kPlainText = QStringLiteral("text/plain");

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

struct TextCase {
    const char* name;
    std::string text;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

class ClipboardTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ClipboardTexts, ReadAsTheTextConvertedThroughAQString) {
    const std::string& text = GetParam().text;
    // Bytes that are not UTF-8 are read as Windows-1252.
    const QString converted = QString::fromLocal8Bit(Bytes(TextAsUtf8(text)));
    SetClipboardText(text);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{kPlainText});
    EXPECT_TRUE(ClipboardHasText());
    // What this program's widgets read, what other programs are sent, and
    // what Paste takes back.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), converted);
    EXPECT_EQ(data->data(kPlainText), converted.toUtf8());
    EXPECT_EQ(ClipboardText(), converted.toLocal8Bit().toStdString());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Clipboard, ClipboardTexts, ::testing::Values(
    TextCase{"Ascii", "R1\t10k\tC_0805\r\nR2\t\t\r\n"},
    TextCase{"Utf8", "R1\t4.7\xC2\xB5" "F\t\xCE\xA9\t\xF0\x9F\x94\x8C\r\n"},
    TextCase{"NulByte", std::string("R1\0R2\r\n", 7)},
    TextCase{"ByteOrderMarkInside", "R1\t\xEF\xBB\xBF" "x\r\n"},
    // Bytes that are not UTF-8: read as Windows-1252, none replaced.
    TextCase{"Latin1Byte", "R1\t4.7\xB5" "F\r\n"},
    TextCase{"Windows1252Only", "R1\t\x80\x81\x8D\x8F\x90\x9D\x9F\xFF\r\n"},
    TextCase{"Utf8AndOneStrayByte", "R1\t\xC2\xB5" "F\t\xB5" "F\r\n"},
    TextCase{"SequenceCutShortAtTheEnd", "R1\t\xE2\x82"},
    TextCase{"EncodedSurrogate", "R1\t\xED\xA0\x80\r\n"},
    TextCase{"OverlongSlash", "R1\t\xC0\xAF\r\n"},
    TextCase{"ByteOrderMarkFirst", "\xEF\xBB\xBF" "R1\t10k\r\n"}),
    [](const ::testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });
// clang-format on

// A file from a Windows tool: its micro sign reaches the other program as a
// micro sign, never as U+FFFD.
TEST(Clipboard, BytesThatAreNotUtf8TravelAsWindows1252) {
    SetClipboardText(
        "C1\t4.7\xB5"
        "F\t\x80 2\x96"
        "3\r\n");
    const QString sent = QGuiApplication::clipboard()->text();
    EXPECT_EQ(sent, QStringLiteral("C1\t4.7\u00B5F\t\u20AC 2\u20133\r\n"));
    EXPECT_FALSE(sent.contains(QChar(0xFFFD)));
}

TEST(Clipboard, TextPutThereByAnotherProgramIsReadAfresh) {
    SetClipboardText("R1\t10k\r\n");
    QGuiApplication::clipboard()->setText(QStringLiteral("R2\t\u00B5F"));
    EXPECT_EQ(ClipboardText(),
              "R2\t\xC2\xB5"
              "F");

    SetClipboardText("R1\t10k\r\n");
    auto* image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(image);
    EXPECT_FALSE(ClipboardHasText());
    EXPECT_EQ(ClipboardText(), "");
}

TEST(Clipboard, TextHandedOutOutlivesItsReplacement) {
    SetClipboardText(std::string(1 << 20, 'x'));
    const QByteArray sent = QGuiApplication::clipboard()->mimeData()->data(kPlainText);
    SetClipboardText("y");
    EXPECT_EQ(sent, QByteArray(1 << 20, 'x'));
    EXPECT_EQ(ClipboardText(), "y");
}

}  // namespace
}  // namespace tallovar::testing

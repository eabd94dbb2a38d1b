#pragma once
// Bytes to UTF-8 text, as spreadsheets and BOM exports write them: UTF-8,
// UTF-16 with or without a byte-order mark, or Windows-1252. How the bytes
// are read is decided once, on their start, and then followed to the end, so
// that a text read in blocks comes out as the same text read whole.

#include <cstddef>
#include <string>
#include <string_view>

namespace tallovar {

enum class EncodingChoice { Auto, Utf8, Utf16, Windows1252 };

// What the text turned out to be encoded in.
enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Windows1252 };

// "UTF-8", "UTF-16 LE", "UTF-16 BE", "Windows-1252".
[[nodiscard]] const char* EncodingName(TextEncoding encoding);

// A text ends at a run of this many NUL characters: what follows is no text
// (a device such as /dev/zero, or a file's unwritten end), and a stream of
// them would otherwise be read until memory runs out.
inline constexpr std::size_t kNulRunEndsText = 64;

// How a text's bytes are read.
struct TextReading {
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;  // the bytes start with one; it is never kept
    // UTF-8 only: chosen or marked UTF-8 makes a byte that is not UTF-8
    // U+FFFD; UTF-8 found in the bytes' start reads such a byte, met later,
    // as Windows-1252, so that no byte is lost.
    bool replaceBadBytes = false;

    bool operator==(const TextReading&) const = default;
};

// With Auto: a byte-order mark decides (UTF-8, UTF-16 LE or BE); without one,
// bytes whose first kilobyte has a NUL in every other byte are UTF-16 (the
// NULs' side tells LE from BE); then UTF-8 stays UTF-8 and anything else is
// read as Windows-1252. start is the bytes' start, or all of them when whole
// (a UTF-8 sequence cut by the end of a start that is not whole is UTF-8). A
// chosen encoding still skips its own byte-order mark.
[[nodiscard]] TextReading DecideTextReading(std::string_view start, bool whole,
                                            EncodingChoice choice);

// The bytes of the byte-order mark that the reading skips at the text's start.
[[nodiscard]] std::size_t ByteOrderMarkLength(const TextReading& reading);

struct DecodedText {
    std::string text;  // UTF-8, without the byte-order mark, NULs made spaces
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;
    std::size_t nulsReplaced = 0;
    std::size_t bytesReadAsWindows1252 = 0;  // bytes past the start that were not UTF-8
    bool endedAtNuls = false;                // a run of NULs ended the text
};

// The bytes read as DecideTextReading decides on all of them. A last odd byte
// of UTF-16 and unpaired surrogates become U+FFFD. Takes the bytes by value
// so that UTF-8 text is cleaned in place, without a copy.
[[nodiscard]] DecodedText DecodeText(std::string bytes,
                                     EncodingChoice choice = EncodingChoice::Auto);
// The bytes read as reading says (decided on their start).
[[nodiscard]] DecodedText DecodeText(std::string bytes, const TextReading& reading);

// Decodes bytes that arrive in blocks as DecodeText decodes them whole, for
// reading a large file without holding its bytes.
class TextDecoder {
  public:
    explicit TextDecoder(const TextReading& reading);

    // Appends the UTF-8 text of the block (and of bytes earlier blocks left
    // pending) to out; nothing once the text has ended. The caller may drop
    // text from the front of out between calls, but not the NULs (made
    // spaces) at its end: a run of them that grows long enough is cut off.
    void Feed(std::string_view block, std::string& out);
    // The bytes ended: appends what was pending.
    void Finish(std::string& out);
    // Text that needs no decoding (UTF-8 in place of its bytes): its NULs
    // from `from` on become spaces and a run of them ends it, as Feed does.
    void ReplaceNuls(std::string& text, std::size_t from);
    // As above on the size bytes at text, where they lie; returns how many
    // of them the text keeps.
    [[nodiscard]] std::size_t ReplaceNuls(char* text, std::size_t size, std::size_t from);

    // A run of NULs ended the text: the bytes after it need not be read.
    [[nodiscard]] bool Ended() const { return ended_; }
    // Bytes of a character that a block cut wait for the next one.
    [[nodiscard]] bool HoldsPartCharacter() const { return !pending_.empty(); }
    [[nodiscard]] std::size_t NulsReplaced() const { return nulsReplaced_; }
    [[nodiscard]] std::size_t BytesReadAsWindows1252() const { return bytesReadAsWindows1252_; }

  private:
    void Decode(std::string_view bytes, bool last, std::string& out);

    TextReading reading_;
    std::size_t markLeft_ = 0;  // bytes of the byte-order mark still to skip
    std::size_t nulsReplaced_ = 0;
    std::size_t nulRun_ = 0;  // NULs at the end of the text so far
    std::size_t bytesReadAsWindows1252_ = 0;
    bool ended_ = false;
    std::string pending_;  // bytes of a character split between blocks
};

}  // namespace tallovar

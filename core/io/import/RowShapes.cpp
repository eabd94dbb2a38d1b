/*
 * Sorts each cell into empty, number, designators or text, and tests rows against the columns
 * beneath them. LookOf turns a row's first kJudgedColumns fields into a RowLook. ColumnKinds::Add
 * tallies those kinds per column over the rows added. LooksLikePart, SameShape, IsHeaderOver and
 * ReadsLikeHeader then compare one RowLook with those tallies or with a usual width. IsLabelRow
 * alone reads the raw fields.
 */
#include "core/io/import/RowShapes.h"

#include <algorithm>
#include <string>

#include "core/collate/References.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

// The column names parts lists and placement files commonly use, lower case,
// without spaces and punctuation.
// clang-format off
constexpr std::string_view kColumnNames[] = {
    "ref", "refs", "reference", "references", "refdes", "designator", "designators", "part",
    "parts", "partnumber", "qty", "qnty", "quantity", "count", "amount", "value", "val", "values",
    "footprint", "package", "pattern", "case", "description", "desc", "comment", "comments",
    "manufacturer", "mfr", "mfg", "mpn", "manufacturerpartnumber", "manufacturerpart", "supplier",
    "supplierpartnumber", "vendor", "lcsc", "digikey", "mouser", "datasheet", "id", "item", "no",
    "dnp", "dnf", "populate", "fitted", "posx", "posy", "midx", "midy", "rot", "rotation", "side",
    "layer", "name", "type", "price", "unitprice", "component", "library", "libref", "symbol",
    "tolerance", "voltage", "power", "note", "notes", "link", "url",
};
// clang-format on

[[nodiscard]] constexpr bool IsAsciiLetter(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}
[[nodiscard]] constexpr bool IsAsciiDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// One to eight ASCII letters, then one to six digits: R1, AE1, FID3, BTN10.
[[nodiscard]] bool IsDesignator(std::string_view text) {
    // Letters first, then digits, and nothing after them: "R1" gives 1 letter and 1 digit and
    // passes; "R1A" stops at 'A' short of the end; "1R" has no letters.
    std::size_t i = 0;
    while (i < text.size() && IsAsciiLetter(text[i]))
        ++i;
    const std::size_t letters = i;
    while (i < text.size() && IsAsciiDigit(text[i]))
        ++i;
    const std::size_t digits = i - letters;
    return i == text.size() && letters >= 1 && letters <= 8 && digits >= 1 && digits <= 6;
}

// A designator, or a range of them (R1-R4, R1-4).
[[nodiscard]] bool IsDesignatorPiece(std::string_view piece) {
    // Only the first dash splits: "R1-4" passes since "4" is all digits; "R1-" fails because an
    // empty end is neither; "R1-R2-R3" fails on "R2-R3".
    const std::size_t dash = piece.find('-');
    if (dash == std::string_view::npos) return IsDesignator(piece);
    const std::string_view last = piece.substr(dash + 1);
    const bool number = !last.empty() && std::all_of(last.begin(), last.end(), IsAsciiDigit);
    return IsDesignator(piece.substr(0, dash)) && (number || IsDesignator(last));
}

// One designator or several, as a grouped list writes them (C2,C5,C6).
[[nodiscard]] bool ReadsAsDesignators(std::string_view cell) {
    bool any = false;
    bool all = true;
    // When the cell yields no piece, any stays false, so the cell does not read as designators.
    ForEachReferencePiece(cell, [&](std::string_view piece) {
        any = true;
        all = all && IsDesignatorPiece(piece);
    });
    return any && all;
}

// How many of the filled cells differ from every other, compared trimmed and
// without ASCII case.
[[nodiscard]] std::size_t DistinctCells(std::span<const std::string_view> fields) {
    // A value that occurs twice counts for neither copy, not once: "Ref", "ref ", "Qty" sort to
    // "qty", "ref", "ref" and give 1.
    std::vector<std::string> cells;
    for (const std::string_view cell : fields.first(std::min(fields.size(), kJudgedColumns)))
        if (!IsBlank(cell)) cells.push_back(AsciiLowerCopy(Trim(cell)));
    std::sort(cells.begin(), cells.end());
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const bool before = i > 0 && cells[i - 1] == cells[i];
        const bool after = i + 1 < cells.size() && cells[i + 1] == cells[i];
        distinct += before || after ? 0 : 1;
    }
    return distinct;
}

[[nodiscard]] bool HasLetter(std::string_view cell) {
    return std::any_of(cell.begin(), cell.end(), [](char ch) {
        // Bytes of 0x80 and above count as letters, so words outside ASCII pass.
        return IsAsciiLetter(ch) || static_cast<unsigned char>(ch) >= 0x80;
    });
}

}  // namespace

bool IsNumber(std::string_view cell) {
    const std::string_view text = Trim(cell);
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - from;
    };
    // Optional sign, integer digits, then one '.' or ',' and fraction digits; "1,000.5" stops at
    // the '.' short of the end and is no number.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t count = digits();
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        count += digits();
    }
    // At least one digit on either side of the point: "." fails, "1." and ",5" pass.
    if (count == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent needs digits: "1e" and "1e+" fail, "-1,5e3" passes.
        if (digits() == 0) return false;
    }
    return i == text.size();
}

bool IsColumnName(std::string_view cell) {
    std::string key;
    for (const char ch : Trim(cell)) {
        // Lower-case letters and digits are kept, upper case is lowered, other ASCII is dropped:
        // "Part Number" becomes "partnumber".
        if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) key.push_back(ch);
        if (ch >= 'A' && ch <= 'Z') key.push_back(AsciiLower(ch));
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
        // Any cell whose key grows past 32 bytes cannot match a listed name, so the loop stops
        // early on long cells.
        if (key.size() > 32) return false;
    }
    return std::find(std::begin(kColumnNames), std::end(kColumnNames), key) !=
           std::end(kColumnNames);
}

CellKind KindOf(std::string_view cell) {
    // Blank is tested before number, and number before designators.
    if (IsBlank(cell)) return CellKind::Empty;
    if (IsNumber(cell)) return CellKind::Number;
    if (ReadsAsDesignators(cell)) return CellKind::Designators;
    return CellKind::Text;
}

RowLook LookOf(std::span<const std::string_view> fields) {
    RowLook look;
    look.kinds.resize(std::min(fields.size(), kJudgedColumns));
    bool words = true;
    for (std::size_t c = 0; c < look.kinds.size(); ++c) {
        const std::string_view cell = fields[c];
        look.kinds[c] = KindOf(cell);
        if (look.kinds[c] == CellKind::Empty) continue;
        ++look.filled;
        // width ends at the last filled cell, so empty fields at the end add nothing.
        look.width = c + 1;
        look.hasNumber = look.hasNumber || look.kinds[c] == CellKind::Number;
        look.hasDesignator = look.hasDesignator || look.kinds[c] == CellKind::Designators;
        look.names += IsColumnName(cell) ? 1 : 0;
        words = words && HasLetter(cell);
    }
    // Only a row that may read as column names needs its cells compared.
    if (words && !look.hasNumber && look.filled >= 2) look.distinct = DistinctCells(fields);
    return look;
}

void ColumnKinds::Add(const RowLook& row) {
    ++rows_;
    // counts_ grows to the widest row added; a narrower row leaves the later columns as they were.
    if (row.kinds.size() > counts_.size()) counts_.resize(row.kinds.size());
    for (std::size_t c = 0; c < row.kinds.size(); ++c) {
        switch (row.kinds[c]) {
            case CellKind::Number:
                ++counts_[c].numbers;
                break;
            case CellKind::Designators:
                ++counts_[c].designators;
                break;
            case CellKind::Text:
                ++counts_[c].text;
                break;
            case CellKind::Empty:
                break;
        }
    }
}

bool ColumnKinds::MostlyNumbers(std::size_t column) const {
    // column must be below Columns(): counts_ is indexed without a check. 3 numbers among 5 filled
    // cells gives 6 > 5, true; 2 among 4 gives 4 > 4, false.
    const Counts& counts = counts_[column];
    return counts.numbers * 2 > counts.numbers + counts.designators + counts.text;
}

CellKind ColumnKinds::Usual(std::size_t column) const {
    if (column >= counts_.size()) return CellKind::Empty;
    const Counts& counts = counts_[column];
    if (counts.designators + counts.numbers + counts.text == 0) return CellKind::Empty;
    // Ties go to designators over both, then to numbers over text: 2 designators, 2 numbers and 1
    // text give Designators.
    if (counts.designators >= counts.numbers && counts.designators >= counts.text)
        return CellKind::Designators;
    return counts.numbers >= counts.text ? CellKind::Number : CellKind::Text;
}

bool LooksLikePart(const RowLook& row, const ColumnKinds& below) {
    for (std::size_t c = 0; c < row.kinds.size(); ++c)
        if (row.kinds[c] == CellKind::Designators && below.Usual(c) == CellKind::Designators)
            return true;
    return false;
}

bool SameShape(const RowLook& row, const ColumnKinds& below) {
    bool filled = false;
    for (std::size_t c = 0; c < row.kinds.size(); ++c) {
        if (row.kinds[c] == CellKind::Empty) continue;
        // A filled cell over a column with no filled cells meets Empty from Usual and breaks the
        // shape; an all-empty row returns false.
        if (row.kinds[c] != below.Usual(c)) return false;
        filled = true;
    }
    return filled;
}

bool IsHeaderOver(const RowLook& row, const ColumnKinds& below) {
    // Having no number here means a filled cell over a mostly-number column below is text or
    // designators.
    if (row.hasNumber || row.filled == 0 || LooksLikePart(row, below)) return false;
    // A cell left empty where the rows below hold numbers is a missing value,
    // not a column name.
    for (std::size_t c = 0; c < below.Columns(); ++c)
        if (below.MostlyNumbers(c) && row.At(c) != CellKind::Empty) return true;
    // Otherwise at least half the filled cells must be known names: 2 names among 4 filled gives 4
    // >= 4.
    return row.names > 0 && row.names * 2 >= row.filled;
}

bool ReadsLikeHeader(const RowLook& row, std::size_t usualWidth) {
    if (row.filled < 2 || row.hasNumber || row.hasDesignator) return false;
    // Every cell a word (LookOf counts distinct cells of such rows only), and
    // at most one in eight repeated: a title padded with a repeated word is
    // no header, two "MPN" columns may be.
    if (row.distinct * 8 < row.filled * 7) return false;
    // For a usual width of 8, at least 6 cells must be filled (24 >= 24).
    return row.filled * 4 >= usualWidth * 3;
}

bool IsLabelRow(std::span<const std::string_view> fields) {
    std::size_t filled = 0;
    std::string_view first;
    for (const std::string_view cell : fields) {
        if (IsBlank(cell)) continue;
        // Only the first filled cell is kept, trimmed, while all are counted: "Component
        // Count:,27" gives 2 filled and a first ending in ':'; the size above 1 rules out a lone
        // ":".
        if (filled++ == 0) first = Trim(cell);
    }
    return filled >= 1 && filled <= 2 && first.size() > 1 && first.back() == ':';
}

}  // namespace tallovar

#pragma once
// What the cells of a row hold (numbers, designators, text), the kinds of a
// table's columns, and the tests the import makes with them: a row that looks
// like a part, a row of the table's shape, a row that reads like column names.
// The plan (where the table starts) and the sections (where it ends, a second
// table) judge rows by these same tests.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace tallovar {

// Columns past this many are not judged: a line of a million fields must not
// cost a million counters.
inline constexpr std::size_t kJudgedColumns = 1024;

// A plain decimal number: sign, digits with one decimal point or comma, and an
// exponent; spaces around it allowed.
[[nodiscard]] bool IsNumber(std::string_view cell);

// One of the column names parts lists and placement files commonly use
// (compared without case, spaces and punctuation).
[[nodiscard]] bool IsColumnName(std::string_view cell);

// What a cell holds, as a row is compared with the columns below it.
enum class CellKind : unsigned char { Empty, Number, Designators, Text };

// Empty, a number, one designator or several (R1, "C2,C5", R1-R4), or text.
[[nodiscard]] CellKind KindOf(std::string_view cell);

// A row as the tests see it.
struct RowLook {
    std::vector<CellKind> kinds;  // the first kJudgedColumns cells
    std::size_t filled = 0;       // cells that are not blank
    std::size_t names = 0;        // cells that are common column names
    std::size_t distinct = 0;     // filled cells that differ from every other (without case)
    std::size_t width = 0;        // fields without the empty ones at the end
    bool hasNumber = false;
    bool hasDesignator = false;

    [[nodiscard]] CellKind At(std::size_t column) const {
        return column < kinds.size() ? kinds[column] : CellKind::Empty;
    }
};

[[nodiscard]] RowLook LookOf(std::span<const std::string_view> fields);

// What the filled cells of each column hold, over the rows added.
class ColumnKinds {
  public:
    void Add(const RowLook& row);

    [[nodiscard]] std::size_t Columns() const { return counts_.size(); }
    [[nodiscard]] std::size_t Rows() const { return rows_; }
    // More than half of the column's filled cells are numbers.
    [[nodiscard]] bool MostlyNumbers(std::size_t column) const;
    // The kind most of the column's filled cells have (a tie goes to
    // designators, then numbers); Empty for a column without any.
    [[nodiscard]] CellKind Usual(std::size_t column) const;

  private:
    struct Counts {
        std::size_t numbers = 0;
        std::size_t designators = 0;
        std::size_t text = 0;
    };
    std::vector<Counts> counts_;
    std::size_t rows_ = 0;
};

// A cell of the row reads as designators in a column of designators.
[[nodiscard]] bool LooksLikePart(const RowLook& row, const ColumnKinds& below);

// Each filled cell of the row is of its column's usual kind: it differs from
// the rows below by missing values only.
[[nodiscard]] bool SameShape(const RowLook& row, const ColumnKinds& below);

// The row holds column names over the rows below: no number and no part,
// and either some column below mostly holds numbers where it holds text, or
// half of its cells are common column names.
[[nodiscard]] bool IsHeaderOver(const RowLook& row, const ColumnKinds& below);

// The row reads like column names on its own: at least two filled cells,
// words rather than numbers or designators, nearly all of them distinct, and
// names for at least three quarters of the usual row's fields.
[[nodiscard]] bool ReadsLikeHeader(const RowLook& row, std::size_t usualWidth);

// A row that labels a value, as the statistics after a table are written:
// one or two filled cells, the first ending in a colon ("Component Count:,27").
[[nodiscard]] bool IsLabelRow(std::span<const std::string_view> fields);

}  // namespace tallovar

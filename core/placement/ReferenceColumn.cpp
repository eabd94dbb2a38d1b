#include "core/placement/ReferenceColumn.h"

#include <array>
#include <string>

namespace tallovar {

namespace {

// The name's ASCII letters and digits, lower case: "Ref. Des" gives "refdes".
[[nodiscard]] std::string NameKey(std::string_view name) {
    std::string key;
    for (const char ch : name) {
        if (ch >= 'A' && ch <= 'Z')
            key += static_cast<char>(ch - 'A' + 'a');
        else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
            key += ch;
    }
    return key;
}

// The names in the order they are trusted: a list with "Part" (a part
// number, often) and "Designator" keeps its references under the second.
constexpr std::array<std::string_view, 12> kNames = {
    "ref",        "refs",        "reference",           "references",    "refdes",
    "designator", "designators", "referencedesignator", "refdesignator", "referencedesignators",
    "part",       "parts"};

[[nodiscard]] int NameRank(std::string_view name) {
    const std::string key = NameKey(name);
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (key == kNames[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace

bool NamesReferences(std::string_view name) {
    return NameRank(name) >= 0;
}

std::optional<int> ReferenceColumnByName(const CellTable& table) {
    if (!table.FirstRowIsHeader() || table.RowCount() < 2) return std::nullopt;
    std::optional<int> best;
    int bestRank = 0;
    for (int col = 0; col < table.UsedWidth(); ++col) {
        const std::string_view name = table.CellView(col, 1);
        if (name.empty()) continue;
        const int rank = NameRank(name);
        if (rank >= 0 && (!best || rank < bestRank)) {
            best = col;
            bestRank = rank;
        }
    }
    return best;
}

int PlacementReferenceColumn(const CellTable& table, int fallback) {
    return ReferenceColumnByName(table).value_or(fallback);
}

}  // namespace tallovar

/*
 * Decides which column of a second table holds what each column of a first table holds. It also
 * folds header names for matching, reads a name map from text and names columns for reports.
 * PairColumns pairs by position unless both tables have a header row. Then it pairs map entries
 * first, then equal folded names, then unnamed columns at the same place; a used flag gives each
 * second column at most one partner.
 */
#include "core/compare/ColumnPairing.h"

#include <algorithm>

#include "core/text/Text.h"

namespace tallovar {

namespace {

constexpr bool IsAsciiAlnum(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

bool HasHeader(const CellTable& table) {
    return table.FirstRowIsHeader() && table.RowCount() > 0;
}

}  // namespace

// Keeps ASCII letters and digits, lowered, and bytes from 0x80 up as they are, so UTF-8 names stay
// whole; every other byte is dropped.
std::string FoldHeaderName(std::string_view name) {
    std::string folded;
    for (const char ch : name) {
        if (IsAsciiAlnum(ch))
            folded += AsciiLower(ch);
        else if (static_cast<unsigned char>(ch) >= 0x80)
            folded += ch;
    }
    return folded;
}

// Splits on commas, then on each piece's first '=', so a second name may hold '=' but no name can
// hold a comma. Empty pieces, as in "A=B,,C=D", are skipped. bad is written only on failure, when
// all pairs are dropped.
std::vector<ColumnNamePair> ParseColumnMap(std::string_view text, std::string& bad) {
    std::vector<ColumnNamePair> pairs;
    std::size_t pos = 0;
    // The <= reads the piece after the last comma too; pos then passes the end and the loop stops.
    while (pos <= text.size()) {
        std::size_t end = text.find(',', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (piece.empty()) continue;
        const std::size_t equals = piece.find('=');
        const std::string_view first =
            equals == std::string_view::npos ? std::string_view() : Trim(piece.substr(0, equals));
        const std::string_view second =
            equals == std::string_view::npos ? std::string_view() : Trim(piece.substr(equals + 1));
        if (first.empty() || second.empty()) {
            bad = std::string(piece);
            return {};
        }
        pairs.push_back(ColumnNamePair{std::string(first), std::string(second)});
    }
    return pairs;
}

// Row 1 is the header; a blank header cell or no header gives "column N" with N counted from 0.
std::string ColumnTitle(const CellTable& table, int col) {
    if (HasHeader(table) && col >= 0 && col < table.ColCount()) {
        const std::string_view name = Trim(table.CellView(col, 1));
        if (!name.empty()) return std::string(name);
    }
    return "column " + std::to_string(col);
}

ColumnPairing PairColumns(const CellTable& first, const CellTable& second,
                          const std::vector<ColumnNamePair>& map) {
    ColumnPairing out;
    const int firstWidth = first.UsedWidth();
    const int secondWidth = second.UsedWidth();
    out.secondOf.assign(static_cast<std::size_t>(std::max(firstWidth, 0)), -1);
    std::vector<bool> used(static_cast<std::size_t>(std::max(secondWidth, 0)), false);
    out.byName = HasHeader(first) && HasHeader(second);
    auto pair = [&](int a, int b) {
        out.secondOf[static_cast<std::size_t>(a)] = b;
        used[static_cast<std::size_t>(b)] = true;
    };
    if (!out.byName) {
        for (int c = 0; c < std::min(firstWidth, secondWidth); ++c)
            pair(c, c);
    } else {
        std::vector<std::string> secondNames;
        for (int c = 0; c < secondWidth; ++c)
            secondNames.push_back(FoldHeaderName(second.CellView(c, 1)));
        // The first unused second-list column with this folded name; an empty name finds none, so
        // unnamed columns never pair by name.
        auto find = [&](const std::string& folded) {
            for (int c = 0; c < secondWidth; ++c)
                if (!used[static_cast<std::size_t>(c)] && !folded.empty() &&
                    secondNames[static_cast<std::size_t>(c)] == folded)
                    return c;
            return -1;
        };
        std::vector<std::string> firstNames;
        for (int c = 0; c < firstWidth; ++c)
            firstNames.push_back(FoldHeaderName(first.CellView(c, 1)));
        // The map before the names, so that a mapped name is not taken first
        // by an equal one.
        for (const ColumnNamePair& entry : map) {
            const std::string a = FoldHeaderName(entry.first);
            // Each map entry pairs at most one column, the first not yet paired with that name.
            // The loop stops there even when the second name is not found.
            for (int c = 0; c < firstWidth; ++c) {
                if (firstNames[static_cast<std::size_t>(c)] != a ||
                    out.secondOf[static_cast<std::size_t>(c)] >= 0)
                    continue;
                if (const int b = find(FoldHeaderName(entry.second)); b >= 0) pair(c, b);
                break;
            }
        }
        // Equal names pair in order, so two "Value" columns in each list pair first with first and
        // second with second.
        for (int c = 0; c < firstWidth; ++c) {
            if (out.secondOf[static_cast<std::size_t>(c)] >= 0) continue;
            const std::string& name = firstNames[static_cast<std::size_t>(c)];
            if (!name.empty()) {
                if (const int b = find(name); b >= 0) pair(c, b);
            } else if (c < secondWidth && !used[static_cast<std::size_t>(c)] &&
                       secondNames[static_cast<std::size_t>(c)].empty()) {
                pair(c, c);
            }
        }
    }
    for (int c = 0; c < firstWidth; ++c) {
        out.names.push_back(ColumnTitle(first, c));
        if (out.secondOf[static_cast<std::size_t>(c)] < 0)
            out.firstOnly.push_back(out.names.back());
    }
    for (int c = 0; c < secondWidth; ++c)
        if (!used[static_cast<std::size_t>(c)]) out.secondOnly.push_back(ColumnTitle(second, c));
    return out;
}

}  // namespace tallovar

/*
 * Matches references against comma-separated globs and strips the matching ones from a table's
 * reference column. ReferencePatterns holds the parsed globs and tests a reference against each of
 * them through GlobMatches. RemoveExcludedReferences rewrites the table in place and returns the
 * references it took out, which ExcludedReferencesNote turns into a message.
 */
#include "core/export/ReferencePatterns.h"

#include "core/collate/DoNotFit.h"
#include "core/collate/References.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

// Notes list at most this many references.
constexpr std::size_t kNoteReferences = 20;

}  // namespace

const char* DefaultExcludedReferences() {
    return "TP*,FID*,MH*,H*,LOGO*";
}

ReferencePatterns::ReferencePatterns(std::string_view list) : patterns_(ParseWordList(list)) {}

bool ReferencePatterns::Matches(std::string_view reference) const {
    for (const std::string& pattern : patterns_) {
        if (GlobMatches(pattern, reference)) return true;
    }
    return false;
}

bool GlobMatches(std::string_view glob, std::string_view text) {
    std::size_t g = 0;
    std::size_t t = 0;
    // star is the glob position of the last '*' seen, and resume is the text position where that
    // star's match currently ends. On a mismatch the match is retried with that star taking one
    // more byte.
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (g < glob.size() && glob[g] == '*') {
            star = g++;
            resume = t;
        } else if (g < glob.size() &&
                   (glob[g] == '?' || AsciiLower(glob[g]) == AsciiLower(text[t]))) {
            ++g;
            ++t;
        } else if (star != std::string_view::npos) {
            g = star + 1;
            // Example: glob "TP*1" against "TP21". The star first takes nothing and '1' fails on
            // '2', so the star takes "2" and '1' then matches the last byte.
            t = ++resume;
        } else {
            return false;
        }
    }
    // Once the text is used up, trailing stars match nothing, so "TP*" also matches "TP". An empty
    // glob matches only empty text.
    while (g < glob.size() && glob[g] == '*')
        ++g;
    return g == glob.size();
}

std::vector<std::string> RemoveExcludedReferences(CellTable& table, int refCol,
                                                  const ReferencePatterns& patterns) {
    std::vector<std::string> excluded;
    if (patterns.Empty() || refCol < 0) return excluded;
    ExpandedReferenceCount count;
    // Rows are numbered from 1, and a header row is never tested.
    const int first = table.FirstRowIsHeader() ? 2 : 1;
    for (int r = first; r < table.RowCount(); ++r) {
        const std::string_view cell = table.RowCells(r).Get(static_cast<std::size_t>(refCol));
        if (IsBlank(cell)) continue;
        // Most cells hold nothing to leave out: look before writing anything out.
        bool any = false;
        // A cheap pass over the cell's pieces decides whether the full split below is needed at
        // all.
        ForEachReferencePiece(cell, [&](std::string_view piece) {
            any = any || patterns.Matches(piece) ||
                  (ReferencePieceKind(piece) == RangeKind::Expanded && !patterns.Empty());
        });
        if (!any) continue;
        ReferenceCell refs;
        SplitReferenceCell(cell, refs, count);
        std::string kept;
        bool removed = false;
        for (const std::string& ref : refs.references) {
            if (patterns.Matches(ref)) {
                excluded.push_back(ref);
                removed = true;
                continue;
            }
            if (!kept.empty()) kept += ", ";
            kept += ref;
        }
        // A cell with no match keeps its original text; only changed cells are rewritten, with the
        // kept references joined by ", ".
        if (!removed) continue;
        // When every reference in the cell is excluded, the whole row is emptied, not just its
        // cell.
        if (kept.empty())
            table.EmptyRow(r);
        else
            table.SetCell(refCol, r, kept);
    }
    return excluded;
}

std::string ExcludedReferencesNote(const std::vector<std::string>& excluded) {
    std::string note = "Excluded " + std::to_string(excluded.size()) +
                       (excluded.size() == 1 ? " reference:" : " references:");
    // At most 20 are listed: 23 exclusions give 20 names and then " ... and 3 more".
    for (std::size_t i = 0; i < excluded.size() && i < kNoteReferences; ++i)
        note += " " + excluded[i];
    if (excluded.size() > kNoteReferences)
        note += " ... and " + std::to_string(excluded.size() - kNoteReferences) + " more";
    return note;
}

}  // namespace tallovar

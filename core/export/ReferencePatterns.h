#pragma once
// References left out of a BOM, a placement check or an export by pattern:
// test points, fiducials, mounting holes and logos are on the board but are
// no parts to buy or place. A pattern is a glob ("TP*", "FID?", "H*")
// compared without ASCII case; a reference left out is reported as excluded,
// never as missing.

#include <string>
#include <string_view>
#include <vector>

#include "core/table/CellTable.h"

namespace tallovar {

// The list the window offers (off unless chosen): "TP*,FID*,MH*,H*,LOGO*".
[[nodiscard]] const char* DefaultExcludedReferences();

class ReferencePatterns {
  public:
    ReferencePatterns() = default;
    // Comma-separated globs, trimmed, empty ones left out; '*' stands for any
    // run of characters, '?' for one.
    explicit ReferencePatterns(std::string_view list);

    [[nodiscard]] bool Empty() const { return patterns_.empty(); }
    [[nodiscard]] const std::vector<std::string>& Patterns() const { return patterns_; }
    [[nodiscard]] bool Matches(std::string_view reference) const;

  private:
    std::vector<std::string> patterns_;
};

// Whether text matches the glob, without ASCII case. Linear in practice: a
// '*' resumes from the last star only.
[[nodiscard]] bool GlobMatches(std::string_view glob, std::string_view text);

// Takes the excluded references out of the reference cells of the data rows
// (row 1 kept when it holds the names): a cell keeps its other references,
// joined by sep, and a row left without any reference becomes empty and
// is dropped from the rows that follow. Gives the references taken out, in
// the order met. For the collate with options, which then never sees them.
[[nodiscard]] std::vector<std::string> RemoveExcludedReferences(CellTable& table, int refCol,
                                                                const ReferencePatterns& patterns);

// "Excluded 3 references: TP1 TP2 FID1"; long lists cut short.
[[nodiscard]] std::string ExcludedReferencesNote(const std::vector<std::string>& excluded);

}  // namespace tallovar

#pragma once
// Where the table of an imported text ends. BOM exports often go on after
// their table: a blank line, then a statistics block ("Component Count:,27")
// that is no part, or a title ("Collated Components:") and a second table
// that groups the parts listed above. The sections follow the records after
// the preamble and hand on the rows of the chosen table only; what they leave
// out the summary names.
//
// A block after a blank line is held (at most kHeldRows rows) until it is
// known what it is: the start of a second table (a row that reads like column
// names over the rows below it, after at most three title lines, perhaps in a
// block of their own), the trailer (the last block, when none of its rows
// looks like a part and each either labels a value or is not of the table's
// shape), or more rows of the table.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/import/ImportPlan.h"
#include "core/io/import/RowShapes.h"

namespace tallovar {

// What the sections left out, as the summary names it.
struct TableSectionsFound {
    // Not an aggregate: summaries built field by field leave it as it starts.
    TableSectionsFound() noexcept {}

    std::size_t trailerRows = 0;  // rows of the trailer left out
    std::string trailerTitle;     // its first cell ("Statistics:")
    bool secondTable = false;     // the text holds a second table
    std::string secondTitle;      // its title line ("Collated Components:"), or empty
    std::size_t firstRows = 0;    // rows of each table, its header row included
    std::size_t secondRows = 0;
    bool secondHasHeader = false;  // the second table starts with a header row

    bool operator==(const TableSectionsFound&) const = default;
};

class TableSections {
  public:
    // onRow gets the rows of the chosen table; false stops the reading.
    using OnRow = std::function<bool(std::span<const std::string_view>)>;
    // firstIsHeader: the first row handed in is the first table's header.
    TableSections(const DelimitedTextOptions& options, bool firstIsHeader, OnRow onRow);

    // A non-blank record after the preamble. False once onRow wanted no more.
    bool Row(std::span<const std::string_view> fields);
    // A blank record.
    void Blank();
    // The records ended; textEnded tells that the text did too (a preview of
    // the start of a longer text knows no last block).
    void Finish(bool textEnded);

    [[nodiscard]] const TableSectionsFound& Found() const { return found_; }

    // Whether rows now go on as they are, up to the next blank record: no
    // block is held, no header row is due and the table's shape is known, so
    // Row would only count each one and hand it on (or leave it out, when it
    // belongs to the table not chosen).
    [[nodiscard]] bool PassesRowsOn() const;
    // Counts rows that went on so, without Row, while PassesRowsOn held;
    // returns whether they belong to the chosen table, for the caller to
    // hand them on itself.
    [[nodiscard]] bool PassedOn(std::size_t rows);

  private:
    using HeldRow = std::vector<std::string>;
    enum class Part { First, Second };

    bool Emit(std::span<const std::string_view> fields);
    bool EmitHeld(const std::vector<HeldRow>& rows);
    // The held block ended; last: nothing but blank lines follows it.
    bool Decide(bool last);
    // The held block filled up: a second table starts in it, or it is rows.
    bool DecideFull();
    // Where a second table's header stands in rows (after its title lines);
    // rows.size() when none does.
    [[nodiscard]] std::size_t SecondHeaderIn(const std::vector<HeldRow>& rows,
                                             std::size_t titlesBefore) const;
    bool StartSecond(std::vector<HeldRow> titles, std::vector<HeldRow> rows, std::size_t header);
    [[nodiscard]] bool IsTrailer(const std::vector<HeldRow>& rows) const;

    DelimitedTextOptions options_;
    OnRow onRow_;
    TableSectionsFound found_;
    Part part_ = Part::First;
    bool headerPending_;        // the next row of the part is its header row
    ColumnKinds kinds_;         // of the rows of the current part, its header not counted
    std::size_t partRows_ = 0;  // data rows of the current part
    bool blankSeen_ = false;    // a blank line since the last row
    bool holding_ = false;      // the rows of the current block are held
    std::vector<HeldRow> block_;
    std::size_t blockBytes_ = 0;
    std::vector<HeldRow> title_;  // a block of title lines before the held block
    bool stopped_ = false;
};

}  // namespace tallovar

/*
 * Records each table-changing command as a step on an undo list, and moves steps between the undo
 * and redo lists as they are undone and redone. Push compares the table before and after, row by
 * row, and keeps either the changed rows with both sides or the whole earlier table. Cross applies
 * a step in either direction, swapping a whole-table step's stored contents with the table's, so
 * one step serves both undo and redo. Trim runs after each Push and caps the undo list first by
 * step count, then by the bytes that Bytes estimates.
 */
#include "app/window/UndoHistory.h"

#include <algorithm>
#include <utility>

namespace tallovar {

namespace {

// Beyond this many changed rows a step keeps the whole table instead: a list
// of row changes costs more per row than a handle and a height.
std::size_t MaxRowChanges(std::size_t rows) {
    // Example: for 1000 rows the limit is 64 + 1000 / 16 = 126 changed rows; an empty table still
    // allows 64.
    return 64 + rows / 16;
}

}  // namespace

void UndoHistory::Push(const std::string& name, UndoState before, const CellTable& table) {
    // A new command leaves the redo list unreachable, so it is dropped before the step is built.
    redo_.clear();
    Step step;
    step.Name = name;
    const TableContents& old = before.Table;
    step.Before = {old.Anchor, old.Current, old.FirstRowIsHeader, old.LastCol, old.PlacementCol};
    step.After = {table.Anchor(), table.Current(), table.FirstRowIsHeader(), table.LastCol(),
                  table.PlacementCol()};
    // Row changes only describe a table of the same shape: a different row or column count always
    // makes a whole-table step.
    bool fewRows = old.Rows.size() == static_cast<std::size_t>(table.RowCount()) &&
                   old.ColCount == table.ColCount();
    for (int r = 0; fewRows && r < table.RowCount(); ++r) {
        const auto row = static_cast<std::size_t>(r);
        if (old.Rows[row].SameBlock(table.RowCells(r)) && old.RowHeights[row] == table.RowHeight(r))
            continue;
        // Checked before each push, so a step holds at most MaxRowChanges rows; the first changed
        // row past that turns it into a whole-table step.
        if (step.Rows.size() == MaxRowChanges(old.Rows.size())) {
            fewRows = false;
            break;
        }
        step.Rows.push_back(RowChange{r, old.Rows[row], table.RowCells(r), old.RowHeights[row],
                                      table.RowHeight(r)});
    }
    // A whole-table step keeps the earlier contents, moved in rather than copied; the row changes
    // found so far are discarded.
    if (!fewRows) {
        step.Rows.clear();
        step.Whole = std::move(before);
    }
    undo_.push_back(std::move(step));
    Trim(table);
}

void UndoHistory::Cross(Step& step, CellTable& table, bool backwards) {
    if (step.Whole) {
        // The table's present contents take the stored ones' place, so after an undo the step
        // holds the later table, ready for redo, and after a redo the earlier one again.
        UndoState other{table.Contents()};
        table.RestoreContents(std::move(step.Whole->Table));
        step.Whole = std::move(other);
        return;
    }
    // Rows not listed were the same on both sides and are left as they are.
    for (const RowChange& change : step.Rows) {
        table.PutRow(change.Row, backwards ? change.Before : change.After);
        table.SetRowHeight(change.Row, backwards ? change.HeightBefore : change.HeightAfter);
    }
    const Side& side = backwards ? step.Before : step.After;
    table.SetAnchorAndCurrent(side.Anchor, side.Current);
    table.SetFirstRowIsHeader(side.FirstRowIsHeader);
    table.SetLastCol(side.LastCol);
    table.SetPlacementCol(side.PlacementCol);
}

void UndoHistory::Undo(CellTable& table) {
    // The step moves between the lists whole, so a redo applies the same row changes forwards that
    // the undo applied backwards.
    Step step = std::move(undo_.back());
    undo_.pop_back();
    Cross(step, table, true);
    redo_.push_back(std::move(step));
}

void UndoHistory::Redo(CellTable& table) {
    Step step = std::move(redo_.back());
    redo_.pop_back();
    Cross(step, table, false);
    undo_.push_back(std::move(step));
}

namespace {

// Adds the text row views, when it does, to texts; last saves a look-up for
// the rows of one file, which mostly follow one another.
void AddViewedText(const CellRow& row, std::unordered_set<const RowArena*>& texts,
                   const RowArena*& last) {
    const RowArena* arena = row.ViewedArena();
    // last only skips a run of rows from the same arena; the set removes repeats that are not next
    // to each other.
    if (arena == nullptr || arena == last) return;
    texts.insert(arena);
    last = arena;
}

}  // namespace

UndoHistory::ViewedTexts UndoHistory::TextsViewedBy(const CellTable& table) {
    ViewedTexts texts;
    const RowArena* last = nullptr;
    for (int r = 0; r < table.RowCount(); ++r)
        AddViewedText(table.RowCells(r), texts, last);
    return texts;
}

std::size_t UndoHistory::Bytes(const Step& step, const ViewedTexts& tableTexts) {
    // Each row change costs its own handle, then only the bytes its two rows do not share with
    // anything else.
    std::size_t bytes = step.Rows.size() * sizeof(RowChange);
    ViewedTexts texts;
    const RowArena* last = nullptr;
    for (const RowChange& change : step.Rows) {
        bytes += change.Before.UnsharedBytes() + change.After.UnsharedBytes();
        AddViewedText(change.Before, texts, last);
        AddViewedText(change.After, texts, last);
    }
    if (step.Whole) {
        const TableContents& whole = step.Whole->Table;
        // A whole-table step also pays one row handle and one int height for each row it holds.
        bytes += whole.Rows.size() * sizeof(CellRow) + whole.RowHeights.size() * sizeof(int);
        for (const CellRow& row : whole.Rows) {
            bytes += row.UnsharedBytes();
            AddViewedText(row, texts, last);
        }
    }
    // A file's text that only the history views: two steps that view it
    // both count it.
    for (const RowArena* text : texts)
        if (!tableTexts.contains(text)) bytes += text->ViewedBytes();
    return bytes;
}

std::size_t UndoHistory::Bytes(const CellTable& table) const {
    return Bytes(TextsViewedBy(table));
}

std::size_t UndoHistory::Bytes(const ViewedTexts& tableTexts) const {
    std::size_t bytes = 0;
    for (const Step& step : undo_)
        bytes += Bytes(step, tableTexts);
    for (const Step& step : redo_)
        bytes += Bytes(step, tableTexts);
    return bytes;
}

void UndoHistory::Trim(const CellTable& table) {
    // Steps past the count limit go oldest first; with the default of 20, the 21st push erases the
    // front step.
    while (undo_.size() > maxSteps_)
        undo_.erase(undo_.begin());
    // The newest step always stays, however large: the command just run can
    // be undone.
    const ViewedTexts tableTexts = TextsViewedBy(table);
    std::size_t bytes = Bytes(tableTexts);
    while (undo_.size() > 1 && bytes > memoryCap_) {
        // std::min keeps the running total from wrapping below zero should a step's recomputed
        // cost exceed what remains.
        bytes -= std::min(bytes, Bytes(undo_.front(), tableTexts));
        undo_.erase(undo_.begin());
    }
}

}  // namespace tallovar

/*
 * Keeps undo and redo stacks of table states. Push records the state from before a command and
 * clears redo. Undo and Redo move a step between the stacks, and the state passed in takes the
 * step's place. Trim bounds the undo stack first by step count, then by estimated bytes, dropping
 * the oldest steps but always keeping the newest.
 */
#include "app/UndoHistory.h"

#include <algorithm>
#include <utility>

namespace tallovar {

void UndoHistory::Push(const std::string& name, UndoState before) {
    redo_.clear();
    undo_.push_back(Step{name, std::move(before)});
    Trim();
}

UndoState UndoHistory::Undo(UndoState current) {
    Step step = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(Step{step.Name, std::move(current)});
    return std::move(step.State);
}

UndoState UndoHistory::Redo(UndoState current) {
    Step step = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(Step{step.Name, std::move(current)});
    return std::move(step.State);
}

std::size_t UndoHistory::Bytes(const UndoState& state) {
    std::size_t bytes =
        state.Table.Rows.size() * sizeof(CellRow) + state.Table.RowHeights.size() * sizeof(int);
    for (const CellRow& row : state.Table.Rows)
        bytes += row.UnsharedBytes();
    return bytes;
}

std::size_t UndoHistory::Bytes() const {
    std::size_t bytes = 0;
    for (const Step& step : undo_)
        bytes += Bytes(step.State);
    for (const Step& step : redo_)
        bytes += Bytes(step.State);
    return bytes;
}

void UndoHistory::Trim() {
    // The newest step always stays, however large: the command just run can
    // be undone.
    while (undo_.size() > maxSteps_)
        undo_.erase(undo_.begin());
    // Redo steps count toward the total, but only undo steps are dropped here.
    std::size_t bytes = Bytes();
    while (undo_.size() > 1 && bytes > memoryCap_) {
        // std::min keeps the running total from wrapping below zero if a step's bytes ever exceed
        // it.
        bytes -= std::min(bytes, Bytes(undo_.front().State));
        undo_.erase(undo_.begin());
    }
}

}  // namespace tallovar

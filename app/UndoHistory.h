#pragma once
// The window's undo and redo: the states of its table before and after each
// command, newest last. A state holds the table's rows by sharing their
// blocks, so a step costs a handle and a height a row plus whatever text the
// table has since let go of. The history keeps at most a number of steps and
// drops the oldest while what it holds alone exceeds its cap. No Qt here, so
// the benchmarks can measure it.

#include <cstddef>
#include <string>
#include <vector>

#include "core/CellTable.h"

namespace tallovar {

// The table's contents and the window's last used column.
struct UndoState {
    TableContents Table;
    int LastCol = 0;
};

class UndoHistory {
  public:
    static constexpr std::size_t kMaxSteps = 20;
    static constexpr std::size_t kMemoryCap = std::size_t{1} << 30;

    explicit UndoHistory(std::size_t maxSteps = kMaxSteps, std::size_t memoryCap = kMemoryCap)
        : maxSteps_(maxSteps), memoryCap_(memoryCap) {}

    // A command named name changed the table, which was before; what could be
    // redone is forgotten.
    void Push(const std::string& name, UndoState before);
    [[nodiscard]] bool CanUndo() const { return !undo_.empty(); }
    [[nodiscard]] bool CanRedo() const { return !redo_.empty(); }
    [[nodiscard]] std::string UndoName() const {
        return CanUndo() ? undo_.back().Name : std::string();
    }
    [[nodiscard]] std::string RedoName() const {
        return CanRedo() ? redo_.back().Name : std::string();
    }
    // The state to go back to; current becomes the step's redo. Only when
    // CanUndo().
    [[nodiscard]] UndoState Undo(UndoState current);
    // The state to go forward to; current becomes the step's undo. Only when
    // CanRedo().
    [[nodiscard]] UndoState Redo(UndoState current);
    [[nodiscard]] std::size_t UndoSteps() const { return undo_.size(); }
    // What the steps cost now: handles, heights and the text no one else holds.
    [[nodiscard]] std::size_t Bytes() const;

  private:
    struct Step {
        std::string Name;
        UndoState State;
    };
    [[nodiscard]] static std::size_t Bytes(const UndoState& state);
    void Trim();

    std::size_t maxSteps_;
    std::size_t memoryCap_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
};

}  // namespace tallovar

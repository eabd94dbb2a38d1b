#pragma once
// Tools > Compare With… (a file, then the compare as a coloured table by
// reference and by part, with a filter by kind, Copy and Save as CSV) and
// Tools > Merge Boards… (files with a count and a prefix each, a preview, then
// the merged list in place of the table). The questions and the result go
// through hooks, so tests answer them without a modal window.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/collate/OptionsCollate.h"
#include "core/compare/BoardMerge.h"
#include "core/compare/BomCompare.h"
#include "core/table/CellTable.h"

class QWidget;

namespace tallovar {

struct CompareHooks {
    // The list to compare the table with; empty for a cancel.
    std::function<QString(const QString& folder)> compareFile;
    // Shows the compare.
    std::function<void(const CompareReport& report)> showCompare;
    // The boards to merge; nothing for a cancel.
    std::function<std::optional<std::vector<BoardFile>>(const QString& folder)> boards;
};

// Replaces the hooks (empty members bring back the real dialogs); gives the
// ones they replaced.
CompareHooks SetCompareHooks(CompareHooks hooks);

// Asks for a list, reads it as the import reads it, compares the table (the
// old list) with it and shows the result; the table does not change. Returns
// the chosen file, if any, for the window's last folder.
std::optional<QString> RunCompareWith(QWidget* parent, const QString& folder,
                                      const CellTable& table, const CompareOptions& options);

// Asks for the boards and puts their merged list in place of the table (a
// refusal changes nothing and is shown). tableChanged runs after any change.
// Returns the first board's file, if any.
std::optional<QString> RunMergeBoards(QWidget* parent, const QString& folder, CellTable& table,
                                      const CollateOptions& options,
                                      const std::function<void()>& tableChanged);

}  // namespace tallovar

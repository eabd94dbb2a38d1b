#include "core/collate/CollateGroups.h"

#include <algorithm>
#include <future>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/table/Errors.h"
#include "core/text/GroupIndex.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

// The groups of a stretch of rows, with ids of their own, in the order their
// keys first came within the stretch.
struct StretchGroups {
    GroupIndex index;
    LargeVector<CollateGroup> groups;
    int skipped = 0;
};

// Groups rows first to end - 1, writing their keep and groupOf entries.
// remaining is the count of data rows not skipped so far, or nothing when no
// limit needs to be kept (a half, whose skips are checked afterwards).
void GroupStretch(const CellTable& table, const ColumnOptions& options, bool joinRefs, int first,
                  int end, std::optional<int> remaining, CollateGroups& rows,
                  StretchGroups& stretch) {
    for (int r = first; r < end; ++r) {
        const auto row = static_cast<std::size_t>(r);
        if (options.DoSkip && (!remaining || *remaining >= 2) &&
            CollateCell(table, options.SkipIndex, r) == options.Criteria) {
            if (remaining) --*remaining;
            ++stretch.skipped;
            continue;
        }
        const std::string_view key = Trim(CollateCell(table, options.SortIndex, r));
        if (key.empty()) {
            if (!IsBlank(table.RowCells(r).Text())) rows.keep[row] = 1;
            continue;
        }
        rows.keep[row] = 1;
        bool added = false;
        const int id = stretch.index.FindOrAdd(key, added);
        rows.groupOf[row] = id;
        if (added) stretch.groups.push_back(CollateGroup{r});
        CollateGroup& group = stretch.groups[static_cast<std::size_t>(id)];
        if (!added) {
            // Writing the joined list into a negative column fails at once.
            if (options.CompRefIndex < 0) throw EListError(options.CompRefIndex);
            ++group.count;
            rows.keep[row] = 0;
        }
        if (joinRefs)
            group.refsSize += (added ? 0 : 1) + CollateCell(table, options.CompRefIndex, r).size();
    }
}

// Adds the second half's groups to the first's: a key the first half holds
// merges into its group (its head row then goes, as any later row of a group
// does), a new key becomes the next group. Then the second half's rows take
// the merged ids.
void MergeHalves(const CellTable& table, bool joinRefs, int middle, StretchGroups& first,
                 StretchGroups& second, CollateGroups& rows) {
    LargeVector<int> mergedId(second.groups.size());
    for (std::size_t id = 0; id < second.groups.size(); ++id) {
        const CollateGroup& group = second.groups[id];
        bool added = false;
        const int merged = first.index.FindOrAdd(second.index.Key(static_cast<int>(id)), added);
        mergedId[id] = merged;
        if (added) {
            first.groups.push_back(group);
            continue;
        }
        CollateGroup& into = first.groups[static_cast<std::size_t>(merged)];
        into.count += group.count;
        // The head's reference joins the list after a space, as a later row's does.
        if (joinRefs) into.refsSize += 1 + group.refsSize;
        rows.keep[static_cast<std::size_t>(group.headRow)] = 0;
    }
    for (auto r = static_cast<std::size_t>(middle); r < static_cast<std::size_t>(table.RowCount());
         ++r) {
        int& id = rows.groupOf[r];
        if (id != kNoGroup) id = mergedId[static_cast<std::size_t>(id)];
    }
}

}  // namespace

CollateGroups GroupCollateRows(const CellTable& table, const ColumnOptions& options, bool joinRefs,
                               int firstRow, std::size_t halvesFrom) {
    const int rowCount = table.RowCount();
    const auto rowSlots = static_cast<std::size_t>(std::max(rowCount, 1));
    CollateGroups rows{
        LargeVector<std::uint8_t>(rowSlots, 0), LargeVector<int>(rowSlots, kNoGroup), {}};
    if (firstRow > 1 && rowCount > 1) rows.keep[1] = 1;
    const int dataRows = std::max(rowCount - firstRow, 0);

    // The one pass from the first row to the last.
    auto groupFrontToBack = [&] {
        std::fill(rows.keep.begin(), rows.keep.end(), 0);
        std::fill(rows.groupOf.begin(), rows.groupOf.end(), kNoGroup);
        if (firstRow > 1 && rowCount > 1) rows.keep[1] = 1;
        StretchGroups all;
        GroupStretch(table, options, joinRefs, firstRow, rowCount, dataRows, rows, all);
        rows.groups = std::move(all.groups);
        return std::move(rows);
    };
    // A negative reference column throws at the first merge, which only the
    // pass from the front finds first.
    if (static_cast<std::size_t>(dataRows) < std::max<std::size_t>(halvesFrom, 2) ||
        options.CompRefIndex < 0)
        return groupFrontToBack();

    const int middle = firstRow + dataRows / 2;
    StretchGroups first;
    StretchGroups second;
    std::future<void> secondDone;
    try {
        secondDone = std::async(std::launch::async, [&] {
            GroupStretch(table, options, joinRefs, middle, rowCount, std::nullopt, rows, second);
        });
    } catch (const std::system_error&) {
        return groupFrontToBack();  // no thread to be had
    }
    // Should the first half throw, the future waits for the second half's
    // thread as it goes, before the rows it writes into do.
    GroupStretch(table, options, joinRefs, firstRow, middle, std::nullopt, rows, first);
    secondDone.get();
    // The halves skipped every row that matched. That is what the pass from
    // the front does unless every data row matched: it keeps the last one.
    if (first.skipped + second.skipped >= dataRows) return groupFrontToBack();
    MergeHalves(table, joinRefs, middle, first, second, rows);
    rows.groups = std::move(first.groups);
    return rows;
}

}  // namespace tallovar

#include "core/collate/CollateGroups.h"

#include <algorithm>
#include <array>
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

// What a look-up needs to be prepared a few turns before its own.
struct LookUp {
    std::uint64_t hash = 0;  // the key's, when hashed
    int likelyId = -1;       // GroupIndex::LikelyId of the hash
    bool hashed = false;     // the turn looks a key up
};

// Turns at which a turn's key is hashed and its slot asked for, its likely id
// taken and its place in the index asked for, then its text and its group
// asked for, counted before the turn's own; each step waits a few turns for
// what the one before brought in.
constexpr int kSlotAhead = 12;
constexpr int kIdAhead = 8;
constexpr int kKeyAhead = 4;
constexpr std::size_t kAheadTurns = 16;  // a power of two above kSlotAhead
static_assert(kAheadTurns > kSlotAhead && (kAheadTurns & (kAheadTurns - 1)) == 0);

// Runs turns first to end - 1 of a run of look-ups in index, each with a
// Turn (a LookUp and whatever else it needs) that read(i, turn) fills a few
// turns before visit(i, turn) is called with it, turn after turn. Meanwhile
// the index is asked for what the turn's look-up will read, as is the turn's
// group among groups (whose ids are the index's): a look-up that found its
// slot, key and group at hand does not keep the next ones waiting.
template <typename Turn, typename Read, typename Visit>
void LookUpAhead(const GroupIndex& index, const LargeVector<CollateGroup>& groups, int first,
                 int end, Read read, Visit visit) {
    std::array<Turn, kAheadTurns> turns{};
    const auto turn = [&](int i) -> Turn& {
        return turns[static_cast<std::size_t>(i) % kAheadTurns];
    };
    const auto readAhead = [&](int i) {
        Turn& ahead = turn(i);
        read(i, ahead);
        if (ahead.hashed) index.PrefetchSlot(ahead.hash);
    };
    for (int i = first; i < end && i - first < kSlotAhead; ++i)
        readAhead(i);
    for (int i = first; i < end; ++i) {
        if (end - i > kSlotAhead) readAhead(i + kSlotAhead);
        if (end - i > kIdAhead) {
            Turn& ahead = turn(i + kIdAhead);
            ahead.likelyId = ahead.hashed ? index.LikelyId(ahead.hash) : -1;
            index.PrefetchEntry(ahead.likelyId);
        }
        if (end - i > kKeyAhead) {
            const int id = turn(i + kKeyAhead).likelyId;
            index.PrefetchKey(id);
            if (id >= 0 && static_cast<std::size_t>(id) < groups.size())
                __builtin_prefetch(&groups[static_cast<std::size_t>(id)]);
        }
        visit(i, turn(i));
    }
}

// A row's turn in the skip and group pass.
struct RowTurn : LookUp {
    std::string_view key;     // trimmed
    std::size_t refSize = 0;  // the length of its reference
    bool marked = false;      // its skip cell holds the criteria
};

// A key's turn in the merge of two halves.
struct KeyTurn : LookUp {
    std::string_view key;
};

// Groups rows first to end - 1, writing their keep and groupOf entries.
// remaining is the count of data rows not skipped so far, or nothing when no
// limit needs to be kept (a half, whose skips are checked afterwards).
void GroupStretch(const CellTable& table, const ColumnOptions& options, bool joinRefs, int first,
                  int end, std::optional<int> remaining, CollateGroups& rows,
                  StretchGroups& stretch) {
    // A marked row is mostly skipped: should it stay, its key is hashed at its turn.
    const auto read = [&](int r, RowTurn& row) {
        row.marked = options.DoSkip && CollateCell(table, options.SkipIndex, r) == options.Criteria;
        row.key = Trim(CollateCell(table, options.SortIndex, r));
        row.refSize = joinRefs ? CollateCell(table, options.CompRefIndex, r).size() : 0;
        row.hashed = !row.marked && !row.key.empty();
        if (row.hashed) row.hash = stretch.index.Hash(row.key);
    };
    const auto visit = [&](int r, const RowTurn& cells) {
        const auto row = static_cast<std::size_t>(r);
        if (cells.marked && (!remaining || *remaining >= 2)) {
            if (remaining) --*remaining;
            ++stretch.skipped;
            return;
        }
        if (cells.key.empty()) {
            if (!IsBlank(table.RowCells(r).Text())) rows.keep[row] = 1;
            return;
        }
        rows.keep[row] = 1;
        bool added = false;
        const std::uint64_t hash = cells.hashed ? cells.hash : stretch.index.Hash(cells.key);
        const int id = stretch.index.FindOrAdd(cells.key, hash, added);
        rows.groupOf[row] = id;
        if (added) stretch.groups.push_back(CollateGroup{r});
        CollateGroup& group = stretch.groups[static_cast<std::size_t>(id)];
        if (!added) {
            // Writing the joined list into a negative column fails at once.
            if (options.CompRefIndex < 0) throw EListError(options.CompRefIndex);
            ++group.count;
            rows.keep[row] = 0;
        }
        if (joinRefs) group.refsSize += (added ? 0 : 1) + cells.refSize;
    };
    LookUpAhead<RowTurn>(stretch.index, stretch.groups, first, end, read, visit);
}

// Adds the second half's groups to the first's: a key the first half holds
// merges into its group (its head row then goes, as any later row of a group
// does), a new key becomes the next group. Then the second half's rows take
// the merged ids.
void MergeHalves(const CellTable& table, bool joinRefs, int middle, StretchGroups& first,
                 StretchGroups& second, CollateGroups& rows) {
    LargeVector<int> mergedId(second.groups.size());
    const auto read = [&](int id, KeyTurn& turn) {
        turn.key = second.index.Key(id);
        turn.hash = first.index.Hash(turn.key);
        turn.hashed = true;
    };
    const auto visit = [&](int id, const KeyTurn& turn) {
        const CollateGroup& group = second.groups[static_cast<std::size_t>(id)];
        bool added = false;
        const int merged = first.index.FindOrAdd(turn.key, turn.hash, added);
        mergedId[static_cast<std::size_t>(id)] = merged;
        if (added) {
            first.groups.push_back(group);
            return;
        }
        CollateGroup& into = first.groups[static_cast<std::size_t>(merged)];
        into.count += group.count;
        // The head's reference joins the list after a space, as a later row's does.
        if (joinRefs) into.refsSize += 1 + group.refsSize;
        rows.keep[static_cast<std::size_t>(group.headRow)] = 0;
    };
    LookUpAhead<KeyTurn>(first.index, first.groups, 0, second.index.Size(), read, visit);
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

/*
 * Holds the steps CollateWithOptions runs. Grouper makes one pass over the data rows in table
 * order. For each row it builds a key from the do-not-fit mark, the folded key cells and,
 * optionally, the reference class. It appends the row's references to one shared list, reads its
 * quantity and puts the row into a group, noting blank lines, keyless rows, reference classes and
 * unexpanded ranges. The later functions work on that GroupedRows: near-duplicate forms and
 * clusters, rows listed by final group, doubled references, then each group's joined references,
 * quantity and conflicting columns. TextStore holds text the result needs that is not in the
 * table.
 */
#include "core/collate/OptionsCollateSteps.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/collate/References.h"
#include "core/collate/ValueSpelling.h"
#include "core/table/Errors.h"
#include "core/text/GroupIndex.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

constexpr std::string_view kKeyJoin = " | ";

std::string_view CellOf(const CellTable& table, int row, int col) {
    return table.RowCells(row).Get(static_cast<std::size_t>(col));
}

// A whole number from 0 to kMaxQuantity, nothing else.
std::optional<std::int64_t> ParseQuantity(std::string_view text) {
    // " 12 " gives 12. "1.5", "+5", "-3" and "" give nullopt, because from_chars stops at the dot
    // and takes no '+' sign, and the range check drops negatives.
    text = Trim(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > kMaxQuantity)
        return std::nullopt;
    return value;
}

std::uint64_t Mix(std::uint64_t value) {
    // Multiplies by an odd constant, then folds the product's high bits back into the low ones.
    value *= 0x9E3779B97F4A7C15ull;
    return value ^ (value >> 31);
}

// Only ASCII counts, so a reference starting with a byte of a multibyte character gets the empty
// class.
constexpr bool IsAsciiLetter(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// The grouping pass: one row at a time, in table order.
class Grouper {
  public:
    // Keys are compared exactly because BuildKey already trims and folds them.
    Grouper(const CellTable& table, const CollateOptions& options)
        : table_(table),
          options_(options),
          keys_(GroupIndex::Compare::Exact),
          baseKeys_(GroupIndex::Compare::Exact) {
        // One RowEntry per table row, indexed by row number.
        const auto rowCount = static_cast<std::size_t>(table.RowCount());
        out_.rows.resize(rowCount);
        // Marks the key, reference and quantity columns. CheckOptions kept them below ColCount, so
        // the indexing stays in range.
        excluded_.assign(static_cast<std::size_t>(table.ColCount()), false);
        for (const int col : options.keyColumns)
            excluded_[static_cast<std::size_t>(col)] = true;
        excluded_[static_cast<std::size_t>(options.refColumn)] = true;
        if (options.quantityColumn)
            excluded_[static_cast<std::size_t>(*options.quantityColumn)] = true;
    }

    void AddRow(int row) {
        const CellRow& cells = table_.RowCells(row);
        // The do-not-fit mark is read first because the key carries it.
        const bool doNotFit = options_.doNotFit.Active() && options_.doNotFit.Marks(cells);
        const bool hasKey = BuildKey(row, doNotFit);
        // A row with a key is not blank; only the others need the look.
        if (!hasKey && IsBlank(cells.Text())) return;
        ++out_.rowsIn;
        LargeVector<std::string_view>& refs = out_.references;
        const std::size_t refBegin = refs.size();
        const std::size_t refCount = ReadReferences(row);
        // RowEntry stores the reference start and count as 32-bit values; past that limit the
        // whole collate stops with ETooLarge.
        if (refBegin + refCount > UINT32_MAX) throw ETooLarge("Too many references to collate");
        // Neither a key nor a reference: a line of notes or statistics ("Component
        // Count:,27"), no part. It makes no group and counts nothing.
        if (!hasKey && refCount == 0) {
            out_.rowsWithoutKeyOrReference.push_back(row);
            return;
        }
        if (doNotFit) {
            // Do-not-fit references are reported whether the row is dropped or kept.
            for (std::size_t i = refBegin; i < refs.size(); ++i)
                out_.doNotFit.emplace_back(refs[i]);
            if (options_.doNotFitHandling == DoNotFitHandling::Drop) {
                // A dropped row takes its references back out of the shared list and joins no
                // group.
                refs.resize(refBegin);
                return;
            }
        }
        // A row with a key but no reference still forms or joins a group.
        if (refCount == 0) out_.rowsWithoutReference.push_back(row);
        RowEntry& entry = out_.rows[static_cast<std::size_t>(row)];
        if (options_.quantityColumn) entry.quantity = ReadQuantity(row, refCount);
        entry.refBegin = static_cast<std::uint32_t>(refBegin);
        entry.refCount = static_cast<std::uint32_t>(refCount);
        const std::uint64_t rest = RestHash(cells);
        if (!hasKey) {
            // A row without a key stays on its own.
            out_.rowsWithoutKey.push_back(row);
            entry.group = static_cast<int>(out_.groups.size());
            out_.groups.push_back(GroupEntry{
                .headRow = row, .doNotFit = doNotFit, .hasKey = false, .restHash = rest});
            return;
        }
        bool added = false;
        // Rows share a group only when they share the do-not-fit mark, the folded key cells and,
        // when splitting by class, the reference class.
        const int keyId = keys_.FindOrAdd(key_, added);
        if (added) {
            groupOfKey_.push_back(static_cast<int>(out_.groups.size()));
            out_.groups.push_back(
                GroupEntry{.headRow = row, .doNotFit = doNotFit, .restHash = rest});
            NoteNewGroup(row);
        }
        // Later rows join the group made by their key's first row.
        entry.group = groupOfKey_[static_cast<std::size_t>(keyId)];
        if (!added) {
            GroupEntry& group = out_.groups[static_cast<std::size_t>(entry.group)];
            // Once any row's rest hash differs from the head's, the group is marked for a
            // cell-by-cell conflict search.
            group.restDiffers = group.restDiffers || rest != group.restHash;
            // Classes reach the report here only when they merge; when they split, NoteNewGroup
            // reports them.
            if (!options_.groupByReferenceClass) NoteClass(entry.group, row);
        }
    }

    GroupedRows Take() { return std::move(out_); }

  private:
    // Writes the row's key into key_: its do-not-fit mark, then every key
    // cell trimmed and folded, each after its length, so that ("ab", "c") and
    // ("a", "bc") stay apart; then, when groups split by it, the reference
    // class. Whether any key cell holds text.
    bool BuildKey(int row, bool doNotFit) {
        // The mark keeps do-not-fit rows out of fitted rows' groups even when their key cells are
        // equal.
        key_.assign(1, doNotFit ? 'x' : 'o');
        bool hasKey = false;
        for (const int col : options_.keyColumns) {
            const std::string_view cell = Trim(CellOf(table_, row, col));
            hasKey = hasKey || !cell.empty();
            const auto size = static_cast<std::uint32_t>(cell.size());
            // The raw length bytes come before each cell and give the separation described above.
            // key_ is only compared, never shown.
            key_.append(reinterpret_cast<const char*>(&size), sizeof size);
            AppendGroupingKey(key_, cell);
        }
        // Marks the part shared by groups that differ only in class, for NoteNewGroup.
        baseSize_ = key_.size();
        if (options_.groupByReferenceClass)
            for (const char ch : ReferenceClass(CellOf(table_, row, options_.refColumn)))
                key_ += AsciiLower(ch);
        return hasKey;
    }

    // A new group whose key matches an older one's but for the reference
    // class is told, with every class its key came with.
    void NoteNewGroup(int row) {
        // The group AddRow has just pushed.
        const int group = static_cast<int>(out_.groups.size()) - 1;
        if (!options_.groupByReferenceClass) return;
        bool added = false;
        // For the first group of a base key, only its id is recorded; there is nothing to report
        // yet.
        const int base = baseKeys_.FindOrAdd(std::string_view(key_).substr(0, baseSize_), added);
        if (added) {
            firstGroupOfBase_.push_back(group);
            findingOfBase_.push_back(-1);
            return;
        }
        int& finding = findingOfBase_[static_cast<std::size_t>(base)];
        // The second group of a base key opens the finding with the first group's class, and each
        // further group adds its own. Rows "C5", "L1" and "R2" under one key give the classes C, L
        // and R.
        if (finding < 0) {
            finding = static_cast<int>(out_.referenceClasses.size());
            const int first = out_.groups[static_cast<std::size_t>(
                                              firstGroupOfBase_[static_cast<std::size_t>(base)])]
                                  .headRow;
            out_.referenceClasses.push_back(
                ReferenceClasses{KeyText(table_, options_, first), {ClassOf(first)}});
        }
        out_.referenceClasses[static_cast<std::size_t>(finding)].classes.push_back(ClassOf(row));
    }

    // A later row of a group whose classes merge: its class is told once.
    void NoteClass(int group, int row) {
        const auto g = static_cast<std::size_t>(group);
        const std::string_view rowClass = ReferenceClass(CellOf(table_, row, options_.refColumn));
        const int head = out_.groups[g].headRow;
        // A class equal to the head's, in any ASCII case, has nothing to report.
        if (SameTextAscii(rowClass, ReferenceClass(CellOf(table_, head, options_.refColumn))))
            return;
        // Grown lazily to the group count, so it stays empty until a merging group first meets a
        // differing class.
        if (classFinding_.size() <= g) classFinding_.resize(out_.groups.size(), -1);
        int& finding = classFinding_[g];
        if (finding < 0) {
            finding = static_cast<int>(out_.referenceClasses.size());
            out_.referenceClasses.push_back(
                ReferenceClasses{KeyText(table_, options_, head), {ClassOf(head)}});
        }
        std::vector<std::string>& classes =
            out_.referenceClasses[static_cast<std::size_t>(finding)].classes;
        // Each differing class is listed once, with ASCII case ignored.
        if (std::none_of(classes.begin(), classes.end(),
                         [&](const std::string& c) { return SameTextAscii(c, rowClass); }))
            classes.emplace_back(rowClass);
    }

    std::string ClassOf(int row) const {
        return std::string(ReferenceClass(CellOf(table_, row, options_.refColumn)));
    }

    // The hash of the trimmed cells that are neither key, reference nor
    // quantity. It only tells rows that agree from rows that may not: a
    // group whose rows differ is compared cell by cell.
    std::uint64_t RestHash(const CellRow& cells) const {
        std::uint64_t hash = 0;
        const std::size_t stored = cells.StoredCount();
        for (std::size_t c = 0; c < stored; ++c) {
            // excluded_ covers only the table's columns; stored cells beyond it are hashed.
            if (c < excluded_.size() && excluded_[c]) continue;
            // Eight bytes a step: this runs over most of the table's text.
            const std::string_view text = Trim(cells.Get(c));
            std::size_t i = 0;
            for (; i + 8 <= text.size(); i += 8) {
                std::uint64_t chunk = 0;
                std::memcpy(&chunk, text.data() + i, 8);
                hash = Mix(hash ^ chunk);
            }
            // Starts from the leftover count (0 to 7) and shifts in up to seven bytes, which fit
            // beside it in 64 bits. For "abc" the tail is 3 followed by the three bytes.
            std::uint64_t tail = text.size() - i;  // where one cell ends, too
            for (; i < text.size(); ++i)
                tail = (tail << 8) | static_cast<unsigned char>(text[i]);
            // The column index in the top bits ties the value to its column, so the same text in
            // another column changes the hash.
            hash = Mix(hash ^ tail ^ (std::uint64_t{c} << 48));
        }
        return hash;
    }

    // Appends the row's references; returns how many.
    std::size_t ReadReferences(int row) {
        LargeVector<std::string_view>& refs = out_.references;
        const std::size_t before = refs.size();
        const std::string_view cell = CellOf(table_, row, options_.refColumn);
        // Without splitting, the whole trimmed cell is one reference: "C5, C6" stays a single
        // reference.
        if (options_.splitReferences != ReferenceSplit::Yes) {
            const std::string_view ref = Trim(cell);
            if (!ref.empty()) refs.push_back(ref);
            return refs.size() - before;
        }
        ForEachReferencePiece(cell, [&](std::string_view piece) {
            // A piece without a dash is no range and is taken as read, as a view into the table's
            // text.
            if (piece.find('-') == std::string_view::npos) {
                refs.push_back(piece);
                return;
            }
            expanded_.clear();
            if (ExpandReferencePiece(piece, expanded_) == RangeKind::NotExpanded) {
                // A range that is not expanded stays one reference and is reported.
                out_.rangesNotExpanded.emplace_back(piece);
                refs.push_back(piece);
                return;
            }
            expandedCount_.Add(expanded_.size());
            for (const std::string& ref : expanded_)
                refs.push_back(out_.store.Keep(ref));
        });
        return refs.size() - before;
    }

    // The row's quantity, or -1 when its references count instead.
    std::int64_t ReadQuantity(int row, std::size_t refCount) {
        const std::string_view cell = CellOf(table_, row, *options_.quantityColumn);
        const auto number = ParseQuantity(cell);
        using Kind = QuantityNote::Kind;
        const auto refs = static_cast<std::int64_t>(refCount);
        // Text, a negative number or one too large is noted, and the -1 makes MakeGroupRow count
        // references instead.
        if (!number) {
            out_.quantityNotes.push_back(
                QuantityNote{Kind::NotANumber, row, std::string(cell), refs});
            return -1;
        }
        // A mismatch can only be seen when references were split. The number is still used as
        // given.
        if (options_.splitReferences == ReferenceSplit::Yes && refCount > 0 && *number != refs)
            out_.quantityNotes.push_back(
                QuantityNote{Kind::Mismatch, row, std::string(cell), refs});
        return *number;
    }

    const CellTable& table_;
    const CollateOptions& options_;
    GroupedRows out_;
    GroupIndex keys_;              // the keys of the groups
    std::vector<int> groupOfKey_;  // by key id
    std::string key_;              // the key of the row at hand
    std::size_t baseSize_ = 0;     // key_ without the reference class
    // Keys without the reference class, while groups split by it.
    GroupIndex baseKeys_;
    std::vector<int> firstGroupOfBase_;
    std::vector<int> findingOfBase_;  // in referenceClasses, or -1
    std::vector<int> classFinding_;   // by group, while classes merge
    std::vector<bool> excluded_;      // columns a conflict does not look at
    std::vector<std::string> expanded_;
    ExpandedReferenceCount expandedCount_;
};

}  // namespace

// Counts the rows from firstRow whose reference cell holds several references; Auto splits when
// this is above 0.
std::int64_t GroupedReferenceRows(const CellTable& table, int refColumn, int firstRow) {
    std::int64_t rows = 0;
    for (int row = firstRow; row < table.RowCount(); ++row)
        if (HoldsSeveralReferences(table.CellView(refColumn, row))) ++rows;
    return rows;
}

void SortNaturally(std::vector<std::string>& refs) {
    // The views are sorted and the new strings built from them before the swap, while the old
    // strings they point into still live.
    std::vector<std::string_view> views(refs.begin(), refs.end());
    SortReferencesNaturally(views);
    std::vector<std::string> sorted(views.begin(), views.end());
    refs.swap(sorted);
}

std::string_view TextStore::Keep(std::string_view text) {
    // Empty text needs no storage.
    if (text.empty()) return {};
    // Text over a quarter of a chunk gets its own block. Blocks and chunks are never freed or
    // moved, so every returned view lives as long as the store.
    if (text.size() > kChunk / 4) {
        big_.push_back(std::make_unique<char[]>(text.size()));
        std::copy(text.begin(), text.end(), big_.back().get());
        return {big_.back().get(), text.size()};
    }
    // Smaller text is packed into the current chunk, and a new chunk starts when it would not fit.
    if (chunks_.empty() || used_ + text.size() > kChunk) {
        chunks_.push_back(std::make_unique<char[]>(kChunk));
        used_ = 0;
    }
    char* at = chunks_.back().get() + used_;
    std::copy(text.begin(), text.end(), at);
    used_ += text.size();
    return {at, text.size()};
}

// The key as shown in the report: trimmed but not folded, with the cells joined, e.g. "10k |
// 0603".
std::string KeyText(const CellTable& table, const CollateOptions& options, int row) {
    std::string text;
    for (std::size_t k = 0; k < options.keyColumns.size(); ++k) {
        if (k > 0) text += kKeyJoin;
        text += Trim(CellOf(table, row, options.keyColumns[k]));
    }
    return text;
}

// " C5" gives "C", "LED1" gives "L", and "5" or "" give the empty class.
std::string_view ReferenceClass(std::string_view cell) {
    cell = Trim(cell);
    return cell.substr(0, !cell.empty() && IsAsciiLetter(cell.front()) ? 1 : 0);
}

// firstRow skips the header row. Rows go in table order, so group ids follow the order of each
// group's first row.
GroupedRows GroupRowsByKey(const CellTable& table, const CollateOptions& options, int firstRow) {
    Grouper grouper(table, options);
    for (int r = firstRow; r < table.RowCount(); ++r)
        grouper.AddRow(r);
    return grouper.Take();
}

std::vector<std::string> NearDuplicateForms(const CellTable& table, const CollateOptions& options,
                                            std::span<const GroupEntry> groups) {
    // Keyless groups keep an empty form and so never join a cluster.
    std::vector<std::string> forms(groups.size());
    for (std::size_t id = 0; id < groups.size(); ++id) {
        const GroupEntry& group = groups[id];
        if (!group.hasKey) continue;
        std::string& form = forms[id];
        // The mark and, when splitting, the class come first, so only groups that could share a
        // merged row get equal forms. The separator byte after each part keeps the parts apart.
        form = group.doNotFit ? 'x' : 'o';
        if (options.groupByReferenceClass) {
            form += AsciiLowerCopy(ReferenceClass(CellOf(table, group.headRow, options.refColumn)));
            form += '\x1f';
        }
        for (const int col : options.keyColumns) {
            form += NearDuplicateForm(CellOf(table, group.headRow, col));
            form += '\x1f';
        }
    }
    return forms;
}

std::vector<std::vector<int>> NearDuplicateClusters(std::span<const std::string> forms) {
    // A form seen once makes no cluster. Its second group opens one, headed by the form's first
    // group, and later groups join it: forms A, B, A, A give one cluster {0, 2, 3}. Clusters come
    // in the order their second member appears.
    GroupIndex index(GroupIndex::Compare::Exact);
    std::vector<int> firstOfForm;        // by form id: its first group
    std::vector<std::size_t> clusterOf;  // by form id: its cluster, or npos
    std::vector<std::vector<int>> clusters;
    for (std::size_t id = 0; id < forms.size(); ++id) {
        if (forms[id].empty()) continue;
        bool added = false;
        const auto form = static_cast<std::size_t>(index.FindOrAdd(forms[id], added));
        if (added) {
            firstOfForm.push_back(static_cast<int>(id));
            clusterOf.push_back(std::string::npos);
            continue;
        }
        if (clusterOf[form] == std::string::npos) {
            clusterOf[form] = clusters.size();
            clusters.push_back({firstOfForm[form]});
        }
        clusters[clusterOf[form]].push_back(static_cast<int>(id));
    }
    return clusters;
}

RowsOfGroups RowsByGroup(std::span<const RowEntry> rows, std::span<const int> finalGroup) {
    // A counting sort: start[g + 1] counts the rows whose final group is g, prefix sums turn the
    // counts into offsets, and a second pass fills in the rows in table order. Rows 0 to 3 in
    // groups 0, 1, 2, 0 with finalGroup {0, 0, 2} give start {0, 3, 3, 4} and rows {0, 1, 3, 2}.
    RowsOfGroups out;
    out.start.assign(finalGroup.size() + 1, 0);
    for (const RowEntry& row : rows)
        if (row.group != kNoGroup)
            ++out.start[static_cast<std::size_t>(finalGroup[static_cast<std::size_t>(row.group)]) +
                        1];
    for (std::size_t g = 0; g < finalGroup.size(); ++g)
        out.start[g + 1] += out.start[g];
    out.rows.resize(out.start.back());
    std::vector<std::size_t> fill(out.start.begin(), out.start.end() - 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (const int id = rows[r].group; id != kNoGroup)
            out.rows[fill[static_cast<std::size_t>(finalGroup[static_cast<std::size_t>(id)])]++] =
                static_cast<int>(r);
    return out;
}

DuplicateReferences FindDuplicateReferences(std::span<const std::string_view> references) {
    // The comparison is exact, so "c5" and "C5" are distinct. The first occurrence stays 0 in
    // doubled and each later copy gets 1. The reference enters listed once, at its second
    // occurrence: C1, C2, C1, C1 give doubled {0, 0, 1, 1} and listed {C1}.
    DuplicateReferences out;
    out.doubled.assign(references.size(), 0);
    GroupIndex seen(GroupIndex::Compare::Exact);
    std::vector<std::uint8_t> told;  // by reference id
    for (std::size_t i = 0; i < references.size(); ++i) {
        bool added = false;
        const auto id = static_cast<std::size_t>(seen.FindOrAdd(references[i], added));
        if (added) {
            told.push_back(0);
            continue;
        }
        out.doubled[i] = 1;
        // The first copy tells, once, that the reference is doubled.
        if (told[id] == 0) {
            told[id] = 1;
            out.listed.emplace_back(references[i]);
        }
    }
    return out;
}

GroupRow MakeGroupRow(const CellTable& table, const CollateOptions& options,
                      const GroupedRows& grouped, const GroupEntry& group,
                      std::span<const int> members, std::span<const std::uint8_t> doubled) {
    GroupRow out;
    std::vector<std::string_view> refs;
    for (const int r : members) {
        const RowEntry& row = grouped.rows[static_cast<std::size_t>(r)];
        std::int64_t kept = 0;
        for (std::uint32_t i = row.refBegin; i < row.refBegin + row.refCount; ++i) {
            // Doubled copies are left out of both the references and the count, so a part listed
            // twice counts once, in its first group.
            if (doubled[i]) continue;
            refs.push_back(grouped.references[i]);
            ++kept;
        }
        // A row without a reference is still a part, as in the plain collate.
        out.quantity += row.quantity >= 0 ? row.quantity : (row.refCount == 0 ? 1 : kept);
    }
    // A kept do-not-fit group always shows 0, whatever its rows hold.
    if (group.doNotFit) out.quantity = 0;
    if (options.referenceOrder == ReferenceOrder::Natural) SortReferencesNaturally(refs);
    auto join = [&](const auto& list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) out.references += options.referenceSeparator;
            out.references += list[i];
        }
    };
    if (options.ranges)
        join(CompressReferenceRanges(refs));
    else
        join(refs);
    // Only groups whose rest hash showed a difference are compared cell by cell.
    if (members.size() > 1 && group.restDiffers)
        out.conflicts = FindConflicts(table, options, grouped, members);
    return out;
}

std::vector<ConflictColumn> FindConflicts(const CellTable& table, const CollateOptions& options,
                                          const GroupedRows& grouped,
                                          std::span<const int> members) {
    std::vector<ConflictColumn> columns;
    if (members.empty()) return columns;
    std::size_t width = 0;
    std::int64_t groupRefs = 0;
    for (const int r : members) {
        // The widest stored member row bounds the columns looked at.
        width = std::max(width, table.RowCells(r).StoredCount());
        groupRefs += grouped.rows[static_cast<std::size_t>(r)].refCount;
    }
    // One budget for the whole group, shared over its columns: 10 references allow at most 1040
    // listed references. Counts keep growing after the budget runs out.
    std::int64_t budget = ConflictListBudget(groupRefs);
    GroupIndex valueIndex(GroupIndex::Compare::Exact);
    for (std::size_t c = 0; c < width; ++c) {
        const int col = static_cast<int>(c);
        // The comparison with quantityColumn is false when that option is unset.
        if (col == options.refColumn || col == options.quantityColumn ||
            std::find(options.keyColumns.begin(), options.keyColumns.end(), col) !=
                options.keyColumns.end())
            continue;
        const std::string_view first = Trim(CellOf(table, members[0], col));
        // Each cell is compared, trimmed, with the first member's; any difference makes the column
        // a conflict.
        const bool differs = std::any_of(members.begin() + 1, members.end(), [&](int r) {
            return Trim(CellOf(table, r, col)) != first;
        });
        if (!differs) continue;
        ConflictColumn& column = columns.emplace_back(ConflictColumn{col, {}});
        // Value ids restart for each column, so they index column.values in first-seen order.
        valueIndex.Clear();
        for (const int r : members) {
            const std::string_view value = Trim(CellOf(table, r, col));
            bool added = false;
            const auto at = static_cast<std::size_t>(valueIndex.FindOrAdd(value, added));
            if (added) column.values.push_back(ConflictValue{std::string(value), 0, {}});
            ConflictValue& entry = column.values[at];
            const RowEntry& row = grouped.rows[static_cast<std::size_t>(r)];
            // Counts every reference of the row, doubled ones included, since refCount holds them
            // all.
            entry.count += row.refCount;
            for (std::uint32_t i = row.refBegin; i < row.refBegin + row.refCount && budget > 0;
                 ++i, --budget)
                entry.refs.emplace_back(grouped.references[i]);
        }
        for (ConflictValue& value : column.values)
            SortNaturally(value.refs);
    }
    return columns;
}

std::int64_t OrderQuantity(std::int64_t quantity, const CollateOptions& options) {
    // A zero or negative quantity gives an order quantity of 0.
    if (quantity <= 0) return 0;
    std::int64_t total = 0;
    // Unset boards count as 1.
    if (__builtin_mul_overflow(quantity, options.boards.value_or(1), &total))
        throw ETooLarge("The order quantity is too large");
    std::int64_t spares = options.sparesFixed.value_or(0);
    if (options.sparesPercent) {
        // Rounded up: total * percent / 100 without overflowing first.
        const std::int64_t percent = *options.sparesPercent;
        // Splits the total into whole hundreds and a remainder. The hundreds times the percent is
        // exact, and the remainder's share is rounded up. A total of 250 at 5% gives 2 * 5 = 10
        // plus (50 * 5 + 99) / 100 = 3, so 13 spares for 12.5.
        if (__builtin_mul_overflow(total / 100, percent, &spares))
            throw ETooLarge("The order quantity is too large");
        spares += ((total % 100) * percent + 99) / 100;
    }
    // An overflow throws ETooLarge instead of wrapping.
    if (__builtin_add_overflow(total, spares, &total))
        throw ETooLarge("The order quantity is too large");
    return total;
}

}  // namespace tallovar

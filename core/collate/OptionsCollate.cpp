#include "core/collate/OptionsCollate.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/collate/Collate.h"
#include "core/collate/References.h"
#include "core/collate/ValueSpelling.h"
#include "core/table/Errors.h"
#include "core/table/LargeAllocator.h"
#include "core/table/RowArena.h"
#include "core/text/Text.h"

namespace tallovar {

namespace {

constexpr int kNoGroup = -1;
// Ranges written out may add no more references than this in one collate:
// a few thousand cells full of "R1-R10000" must not fill the memory.
constexpr std::size_t kMaxExpandedReferences = 1'000'000;
constexpr std::string_view kKeyJoin = " | ";
constexpr std::string_view kValueJoin = " | ";

// Texts made during the collate (written-out ranges, joined lists, numbers),
// kept at fixed places so that views of them stay valid until the end.
class TextStore {
  public:
    std::string_view Keep(std::string_view text) {
        if (text.empty()) return {};
        if (text.size() > kChunk / 4) {
            big_.push_back(std::make_unique<char[]>(text.size()));
            std::copy(text.begin(), text.end(), big_.back().get());
            return {big_.back().get(), text.size()};
        }
        if (chunks_.empty() || used_ + text.size() > kChunk) {
            chunks_.push_back(std::make_unique<char[]>(kChunk));
            used_ = 0;
        }
        char* at = chunks_.back().get() + used_;
        std::copy(text.begin(), text.end(), at);
        used_ += text.size();
        return {at, text.size()};
    }

  private:
    static constexpr std::size_t kChunk = 1 << 16;
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::vector<std::unique_ptr<char[]>> big_;
    std::size_t used_ = 0;
};

std::string ColumnMessage(const char* what, int col, int colCount) {
    return std::string(what) + " column " + std::to_string(col) +
           " is outside the table (columns 0 to " + std::to_string(colCount - 1) + ")";
}

std::optional<std::string> CheckOptions(const CellTable& table, const CollateOptions& options) {
    const int colCount = table.ColCount();
    auto outside = [&](int col) { return col < 0 || col >= colCount || col > kMaxCollateColumn; };
    if (options.keyColumns.empty()) return "Choose at least one key column";
    for (const int col : options.keyColumns)
        if (outside(col)) return ColumnMessage("Key", col, colCount);
    if (outside(options.refColumn)) return ColumnMessage("Reference", options.refColumn, colCount);
    if (options.quantityColumn && outside(*options.quantityColumn))
        return ColumnMessage("Quantity", *options.quantityColumn, colCount);
    if (!options.doNotFit.anyColumn)
        for (const int col : options.doNotFit.columns)
            if (outside(col)) return ColumnMessage("Do-not-fit", col, colCount);
    const std::string limit = std::to_string(kMaxQuantity);
    if (options.boards && (*options.boards < 1 || *options.boards > kMaxQuantity))
        return "The number of boards must be from 1 to " + limit;
    if (options.sparesPercent && (*options.sparesPercent < 0 || *options.sparesPercent > 10000))
        return "Spares must be from 0% to 10000%";
    if (options.sparesFixed && (*options.sparesFixed < 0 || *options.sparesFixed > kMaxQuantity))
        return "Spares must be from 0 to " + limit;
    return std::nullopt;
}

// A whole number from 0 to kMaxQuantity, nothing else.
std::optional<std::int64_t> ParseQuantity(std::string_view text) {
    text = Trim(text);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > kMaxQuantity)
        return std::nullopt;
    return value;
}

struct RowInfo {
    int group = kNoGroup;
    std::uint32_t refBegin = 0;  // in the reference list
    std::uint32_t refCount = 0;
};

struct GroupInfo {
    int headRow = 0;
    std::uint64_t hash = 0;
    std::size_t keyStart = 0;  // its folded key in the grouping's key text
    std::size_t keySize = 0;
    bool doNotFit = false;
    bool hasKey = true;
    // A hash of the first row's cells that a conflict looks at, and whether a
    // later row's differs: a group whose rows all match needs no cell-by-cell
    // look for conflicts.
    bool restDiffers = false;
    std::uint64_t restHash = 0;
    int into = kNoGroup;  // the group it merges into as a near duplicate
};

// One pass over the rows: which rows group together and which references
// each holds.
class RowGrouping {
  public:
    RowGrouping(const CellTable& table, const CollateOptions& options, int firstRow,
                CollateReport& report, TextStore& store)
        : table_(table), options_(options), report_(report), store_(store) {
        const auto rowCount = static_cast<std::size_t>(table.RowCount());
        rows_.resize(rowCount);
        if (options.quantityColumn) quantities_.assign(rowCount, -1);
        excluded_.assign(static_cast<std::size_t>(table.ColCount()), false);
        for (const int col : options.keyColumns)
            excluded_[static_cast<std::size_t>(col)] = true;
        excluded_[static_cast<std::size_t>(options.refColumn)] = true;
        if (options.quantityColumn)
            excluded_[static_cast<std::size_t>(*options.quantityColumn)] = true;
        for (int r = firstRow; r < table.RowCount(); ++r)
            AddRow(r);
    }

    [[nodiscard]] const LargeVector<RowInfo>& Rows() const { return rows_; }
    [[nodiscard]] LargeVector<GroupInfo>& Groups() { return groups_; }
    [[nodiscard]] const LargeVector<std::string_view>& References() const { return refs_; }
    // The quantity cell's number for the row, or -1 when it counts its references.
    [[nodiscard]] std::int64_t QuantityOf(int row) const {
        return quantities_.empty() ? -1 : quantities_[static_cast<std::size_t>(row)];
    }

  private:
    std::string_view Cell(int row, int col) const {
        return table_.RowCells(row).Get(static_cast<std::size_t>(col));
    }

    // Hashes the row's key and writes its folded form into key_: every key
    // cell trimmed, ASCII letters lowered, each after its length, so that
    // ("ab", "c") and ("a", "bc") stay apart.
    std::uint64_t KeyHash(int row, bool& hasKey) {
        std::uint64_t hash = 14695981039346656037ull;
        hasKey = false;
        key_.clear();
        for (const int col : options_.keyColumns) {
            const std::string_view key = Trim(Cell(row, col));
            hasKey = hasKey || !key.empty();
            const auto size = static_cast<std::uint32_t>(key.size());
            key_.append(reinterpret_cast<const char*>(&size), sizeof size);
            for (const char ch : key) {
                const char lower = AsciiLower(ch);
                key_.push_back(lower);
                hash ^= static_cast<unsigned char>(lower);
                hash *= 1099511628211ull;
            }
            hash ^= size;
            hash *= 1099511628211ull;
        }
        return hash ^ (hash >> 29);
    }

    // The hash of the trimmed cells that are neither key, reference nor
    // quantity.
    std::uint64_t RestHash(const CellRow& cells) const {
        std::uint64_t hash = 0;
        for (std::size_t c = 0; c < cells.StoredCount(); ++c) {
            if (c < excluded_.size() && excluded_[c]) continue;
            // Eight bytes a step: this runs over most of the table's text.
            const std::string_view text = Trim(cells.Get(c));
            std::size_t i = 0;
            for (; i + 8 <= text.size(); i += 8) {
                std::uint64_t chunk = 0;
                std::memcpy(&chunk, text.data() + i, 8);
                hash = Mix(hash ^ chunk);
            }
            std::uint64_t tail = text.size() - i;  // where one cell ends, too
            for (; i < text.size(); ++i)
                tail = (tail << 8) | static_cast<unsigned char>(text[i]);
            hash = Mix(hash ^ tail ^ (std::uint64_t{c} << 48));
        }
        return hash;
    }

    static std::uint64_t Mix(std::uint64_t value) {
        value *= 0x9E3779B97F4A7C15ull;
        return value ^ (value >> 31);
    }

    // The group of the key in key_, made when there is none. The slots keep
    // part of the hash, and the keys lie side by side, so that a lookup
    // reads neither the group list nor a row elsewhere in the table.
    int FindOrAddGroup(int row, std::uint64_t hash, bool doNotFit) {
        if ((groups_.size() + 1) * 2 > slots_.size()) GrowSlots();
        const std::size_t mask = slots_.size() - 1;
        const auto tag = static_cast<std::uint32_t>(hash >> 32) ^ (doNotFit ? 1U : 0U);
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const Slot candidate = slots_[slot];
            if (candidate.id == kNoGroup) {
                const auto id = static_cast<int>(groups_.size());
                slots_[slot] = Slot{id, tag};
                groups_.push_back(GroupInfo{.headRow = row,
                                            .hash = hash,
                                            .keyStart = keyText_.size(),
                                            .keySize = key_.size(),
                                            .doNotFit = doNotFit});
                keyText_.append(key_);
                return id;
            }
            if (candidate.tag != tag) continue;
            const GroupInfo& group = groups_[static_cast<std::size_t>(candidate.id)];
            if (group.doNotFit == doNotFit && group.keySize == key_.size() &&
                std::string_view(keyText_).substr(group.keyStart, group.keySize) == key_)
                return candidate.id;
        }
    }

    void GrowSlots() {
        LargeVector<Slot> slots(slots_.empty() ? 1024 : slots_.size() * 2);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t id = 0; id < groups_.size(); ++id) {
            const GroupInfo& group = groups_[id];
            if (!group.hasKey) continue;
            std::size_t slot = group.hash & mask;
            while (slots[slot].id != kNoGroup)
                slot = (slot + 1) & mask;
            slots[slot] = Slot{static_cast<int>(id), static_cast<std::uint32_t>(group.hash >> 32) ^
                                                         (group.doNotFit ? 1U : 0U)};
        }
        slots_ = std::move(slots);
    }

    // Appends the row's references to refs_; returns how many.
    std::size_t ReadReferences(int row) {
        const std::size_t before = refs_.size();
        const std::string_view cell = Cell(row, options_.refColumn);
        if (!options_.splitReferences) {
            const std::string_view ref = Trim(cell);
            if (!ref.empty()) refs_.push_back(ref);
            return refs_.size() - before;
        }
        ForEachReferencePiece(cell, [&](std::string_view piece) {
            if (piece.find('-') == std::string_view::npos) {
                refs_.push_back(piece);
                return;
            }
            expanded_.clear();
            if (ExpandReferencePiece(piece, expanded_) == RangeKind::NotExpanded) {
                report_.rangesNotExpanded.emplace_back(piece);
                refs_.push_back(piece);
                return;
            }
            expandedTotal_ += expanded_.size();
            if (expandedTotal_ > kMaxExpandedReferences)
                throw ETooLarge("The ranges write out more than " +
                                std::to_string(kMaxExpandedReferences) + " references");
            for (const std::string& ref : expanded_)
                refs_.push_back(store_.Keep(ref));
        });
        return refs_.size() - before;
    }

    void ReadQuantity(int row, std::size_t refCount) {
        const std::string_view cell = Cell(row, *options_.quantityColumn);
        const auto number = ParseQuantity(cell);
        using Kind = QuantityNote::Kind;
        const auto refs = static_cast<std::int64_t>(refCount);
        if (!number) {
            report_.quantityNotes.push_back(
                QuantityNote{Kind::NotANumber, row, std::string(cell), refs});
            return;
        }
        quantities_[static_cast<std::size_t>(row)] = *number;
        if (options_.splitReferences && refCount > 0 && *number != refs)
            report_.quantityNotes.push_back(
                QuantityNote{Kind::Mismatch, row, std::string(cell), refs});
    }

    void AddRow(int row) {
        const CellRow& cells = table_.RowCells(row);
        bool hasKey = false;
        const std::uint64_t hash = KeyHash(row, hasKey);
        // A row with a key is not blank; only the others need the look.
        if (!hasKey && IsBlank(cells.Text())) return;
        ++report_.rowsIn;
        const bool doNotFit = options_.doNotFit.Active() && options_.doNotFit.Marks(cells);
        const std::size_t refBegin = refs_.size();
        const std::size_t refCount = ReadReferences(row);
        if (refBegin + refCount > UINT32_MAX) throw ETooLarge("Too many references to collate");
        if (doNotFit) {
            for (std::size_t i = refBegin; i < refs_.size(); ++i)
                report_.doNotFit.emplace_back(refs_[i]);
            if (options_.doNotFitHandling == DoNotFitHandling::Drop) {
                refs_.resize(refBegin);
                return;
            }
        }
        if (refCount == 0) report_.rowsWithoutReference.push_back(row);
        if (options_.quantityColumn) ReadQuantity(row, refCount);
        RowInfo& info = rows_[static_cast<std::size_t>(row)];
        info.refBegin = static_cast<std::uint32_t>(refBegin);
        info.refCount = static_cast<std::uint32_t>(refCount);
        const std::uint64_t rest = RestHash(cells);
        if (hasKey) {
            const std::size_t before = groups_.size();
            info.group = FindOrAddGroup(row, hash, doNotFit);
            GroupInfo& group = groups_[static_cast<std::size_t>(info.group)];
            if (groups_.size() > before)
                group.restHash = rest;
            else
                group.restDiffers = group.restDiffers || rest != group.restHash;
        } else {
            // A row without a key stays on its own.
            report_.rowsWithoutKey.push_back(row);
            info.group = static_cast<int>(groups_.size());
            groups_.push_back(GroupInfo{.headRow = row,
                                        .hash = hash,
                                        .doNotFit = doNotFit,
                                        .hasKey = false,
                                        .restHash = rest});
        }
    }

    const CellTable& table_;
    const CollateOptions& options_;
    CollateReport& report_;
    TextStore& store_;
    LargeVector<RowInfo> rows_;
    LargeVector<std::int64_t> quantities_;
    LargeVector<GroupInfo> groups_;
    struct Slot {
        int id = kNoGroup;
        std::uint32_t tag = 0;
    };
    LargeVector<Slot> slots_;
    std::string key_;             // the folded key of the row at hand
    std::string keyText_;         // the folded keys of the groups, side by side
    std::vector<bool> excluded_;  // columns a conflict does not look at
    LargeVector<std::string_view> refs_;
    std::vector<std::string> expanded_;
    std::size_t expandedTotal_ = 0;
};

// Marks every reference met before (byte for byte) and lists those
// references once each.
LargeVector<std::uint8_t> FindDuplicateReferences(const LargeVector<std::string_view>& refs,
                                                  std::vector<std::string>& duplicates) {
    LargeVector<std::uint8_t> seen(refs.size(), 0);
    std::size_t size = 1024;
    while (size < refs.size() * 2)
        size *= 2;
    // Each slot keeps part of its reference's hash, so that a lookup reads a
    // reference's text only when that part matches.
    struct Slot {
        std::uint32_t index = UINT32_MAX;
        std::uint32_t tag = 0;
    };
    LargeVector<Slot> slots(size);
    const std::size_t mask = size - 1;
    std::vector<std::uint32_t> reported;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        std::uint64_t hash = 14695981039346656037ull;
        for (const char ch : refs[i]) {
            hash ^= static_cast<unsigned char>(ch);
            hash *= 1099511628211ull;
        }
        hash ^= hash >> 29;
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const Slot other = slots[slot];
            if (other.index == UINT32_MAX) {
                slots[slot] = Slot{static_cast<std::uint32_t>(i), tag};
                break;
            }
            if (other.tag == tag && refs[other.index] == refs[i]) {
                seen[i] = 1;
                // The first copy tells, once, that the reference is doubled.
                if (seen[other.index] != 2) {
                    seen[other.index] = 2;
                    reported.push_back(other.index);
                }
                break;
            }
        }
    }
    for (const std::uint32_t i : reported)
        duplicates.emplace_back(refs[i]);
    for (std::uint8_t& flag : seen)
        flag = flag == 1 ? 1 : 0;
    return seen;
}

void SortNaturally(std::vector<std::string>& refs) {
    std::vector<std::string_view> views(refs.begin(), refs.end());
    SortReferencesNaturally(views);
    std::vector<std::string> sorted(views.begin(), views.end());
    refs.swap(sorted);
}
}  // namespace

std::optional<std::string> CollateWithOptions(CellTable& table, const CollateOptions& options,
                                              CollateReport& report) {
    if (auto message = CheckOptions(table, options)) return message;
    report = CollateReport{};
    const int rowCount = table.RowCount();
    const int colCount = table.ColCount();
    const bool header = table.FirstRowIsHeader() && rowCount > 1;
    const int firstRow = header ? 2 : 1;
    TextStore store;
    RowGrouping grouping(table, options, firstRow, report, store);
    LargeVector<GroupInfo>& groups = grouping.Groups();
    const LargeVector<RowInfo>& rows = grouping.Rows();
    const LargeVector<std::string_view>& refs = grouping.References();
    auto cell = [&](int row, int col) {
        return table.RowCells(row).Get(static_cast<std::size_t>(col));
    };
    auto keyText = [&](int row) {
        std::string text;
        for (std::size_t k = 0; k < options.keyColumns.size(); ++k) {
            if (k > 0) text += kKeyJoin;
            text += Trim(cell(row, options.keyColumns[k]));
        }
        return text;
    };

    // Near duplicates: keys apart under the compare rule that match once
    // spelt one way.
    {
        std::unordered_map<std::string, int> firstOfForm;
        firstOfForm.reserve(groups.size());
        std::vector<std::vector<int>> clusters;
        std::unordered_map<int, std::size_t> clusterOf;
        for (std::size_t id = 0; id < groups.size(); ++id) {
            if (!groups[id].hasKey) continue;
            std::string form(1, groups[id].doNotFit ? 'x' : 'o');
            for (const int col : options.keyColumns) {
                form += NearDuplicateForm(cell(groups[id].headRow, col));
                form += '\x1f';
            }
            const auto [at, added] = firstOfForm.emplace(std::move(form), static_cast<int>(id));
            if (added) continue;
            const int first = at->second;
            auto [cluster, fresh] = clusterOf.emplace(first, clusters.size());
            if (fresh) clusters.push_back({first});
            clusters[cluster->second].push_back(static_cast<int>(id));
            if (options.mergeNearDuplicates) groups[id].into = first;
        }
        for (const auto& cluster : clusters) {
            std::vector<std::string> keys;
            for (const int id : cluster)
                keys.push_back(keyText(groups[static_cast<std::size_t>(id)].headRow));
            report.nearDuplicateKeys.push_back(std::move(keys));
        }
    }
    // A merged group differs where one of its parts does or their first rows do.
    for (GroupInfo& part : groups) {
        if (part.into == kNoGroup) continue;
        GroupInfo& whole = groups[static_cast<std::size_t>(part.into)];
        whole.restDiffers =
            whole.restDiffers || part.restDiffers || part.restHash != whole.restHash;
    }
    auto finalGroup = [&](int id) {
        const int into = groups[static_cast<std::size_t>(id)].into;
        return into == kNoGroup ? id : into;
    };

    // The rows of each group, in table order, laid out group after group.
    std::vector<std::size_t> start(groups.size() + 1, 0);
    for (int r = firstRow; r < rowCount; ++r)
        if (const int id = rows[static_cast<std::size_t>(r)].group; id != kNoGroup)
            ++start[static_cast<std::size_t>(finalGroup(id)) + 1];
    for (std::size_t id = 0; id < groups.size(); ++id)
        start[id + 1] += start[id];
    LargeVector<int> rowsOf(start.back());
    {
        std::vector<std::size_t> fill(start.begin(), start.end() - 1);
        for (int r = firstRow; r < rowCount; ++r)
            if (const int id = rows[static_cast<std::size_t>(r)].group; id != kNoGroup)
                rowsOf[fill[static_cast<std::size_t>(finalGroup(id))]++] = r;
    }

    const LargeVector<std::uint8_t> doubled =
        FindDuplicateReferences(refs, report.duplicateReferences);

    // The output order: fitted groups by their first row, then the kept
    // do-not-fit groups.
    std::vector<int> order;
    for (const bool doNotFit : {false, true})
        for (std::size_t id = 0; id < groups.size(); ++id)
            if (groups[id].into == kNoGroup && groups[id].doNotFit == doNotFit)
                order.push_back(static_cast<int>(id));

    const bool orderColumn = options.boards || options.sparesPercent || options.sparesFixed;
    const auto limit = static_cast<std::size_t>(colCount) + 2;
    std::vector<std::string_view> cells;
    std::vector<std::string_view> groupRefs;
    std::vector<std::string> compressed;
    std::string joined;
    std::vector<std::int64_t> quantities;
    RowList result;
    result.reserve(order.size() + (header ? 1 : 0));
    const RowArena::Hold arena = RowArena::Create();
    std::size_t widest = 0;  // stored cells of the widest result row
    int newLastCol = 0;
    auto addRow = [&] {
        for (std::size_t c = std::min(cells.size(), limit); c-- > 1;) {
            if (!IsBlank(cells[c])) {
                newLastCol = std::max(newLastCol, static_cast<int>(c));
                break;
            }
        }
        result.emplace_back().AssignInArena(cells, limit, *arena);
        widest = std::max(widest, result.back().StoredCount());
    };
    auto shiftedRow = [&](int row) {
        const CellRow& source = table.RowCells(row);
        cells.assign(1, std::string_view());
        for (std::size_t c = 0; c < source.StoredCount(); ++c)
            cells.push_back(source.Get(c));
    };
    auto setCell = [&](int col, std::string_view text) {
        const auto at = static_cast<std::size_t>(col) + 1;
        if (cells.size() <= at) cells.resize(at + 1);
        cells[at] = text;
    };
    if (header) {
        shiftedRow(1);
        cells[0] = "Qty";
        addRow();
    }

    std::unordered_map<std::string_view, std::size_t> valueIndex;
    report.resultRowOf.assign(static_cast<std::size_t>(rowCount), 0);
    for (const int id : order) {
        const GroupInfo& group = groups[static_cast<std::size_t>(id)];
        const std::span<const int> members(
            rowsOf.data() + start[static_cast<std::size_t>(id)],
            start[static_cast<std::size_t>(id) + 1] - start[static_cast<std::size_t>(id)]);
        // References and quantity.
        groupRefs.clear();
        std::int64_t quantity = 0;
        for (const int r : members) {
            report.resultRowOf[static_cast<std::size_t>(r)] = static_cast<int>(result.size()) + 1;
            const RowInfo& info = rows[static_cast<std::size_t>(r)];
            std::int64_t kept = 0;
            for (std::uint32_t i = info.refBegin; i < info.refBegin + info.refCount; ++i) {
                if (doubled[i]) continue;
                groupRefs.push_back(refs[i]);
                ++kept;
            }
            const std::int64_t given = grouping.QuantityOf(r);
            // A row without a reference is still a part, as in the plain collate.
            quantity += given >= 0 ? given : (info.refCount == 0 ? 1 : kept);
        }
        if (group.doNotFit) quantity = 0;
        if (options.referenceOrder == ReferenceOrder::Natural) SortReferencesNaturally(groupRefs);
        joined.clear();
        auto join = [&](const auto& list) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (i > 0) joined += options.referenceSeparator;
                joined += list[i];
            }
        };
        if (options.ranges) {
            compressed = CompressReferenceRanges(groupRefs);
            join(compressed);
        } else {
            join(groupRefs);
        }
        shiftedRow(group.headRow);
        setCell(options.refColumn, store.Keep(joined));
        const std::string quantityText = std::to_string(quantity);
        cells[0] = store.Keep(quantityText);
        if (options.quantityColumn) setCell(*options.quantityColumn, cells[0]);
        report.parts += quantity;
        quantities.push_back(quantity);

        // Conflicts: columns other than the key, reference and quantity ones
        // whose trimmed cells differ within the group.
        if (members.size() > 1 && group.restDiffers) {
            std::size_t width = 0;
            for (const int r : members)
                width = std::max(width, table.RowCells(r).StoredCount());
            const auto resultRow = static_cast<int>(result.size()) + 1;
            for (std::size_t c = 0; c < width; ++c) {
                const int col = static_cast<int>(c);
                if (col == options.refColumn || col == options.quantityColumn ||
                    std::find(options.keyColumns.begin(), options.keyColumns.end(), col) !=
                        options.keyColumns.end())
                    continue;
                const std::string_view first = Trim(cell(members[0], col));
                const bool differs = std::any_of(members.begin() + 1, members.end(), [&](int r) {
                    return Trim(cell(r, col)) != first;
                });
                if (!differs) continue;
                Conflict conflict{keyText(group.headRow), col, resultRow, {}};
                valueIndex.clear();
                for (const int r : members) {
                    const std::string_view value = Trim(cell(r, col));
                    const auto [at, added] = valueIndex.emplace(value, conflict.values.size());
                    if (added) conflict.values.push_back(ConflictValue{std::string(value), {}});
                    const RowInfo& info = rows[static_cast<std::size_t>(r)];
                    auto& valueRefs = conflict.values[at->second].refs;
                    for (std::uint32_t i = info.refBegin; i < info.refBegin + info.refCount; ++i)
                        valueRefs.emplace_back(refs[i]);
                }
                for (ConflictValue& value : conflict.values)
                    SortNaturally(value.refs);
                if (options.showConflicts) {
                    joined.clear();
                    for (std::size_t v = 0; v < conflict.values.size(); ++v) {
                        if (v > 0) joined += kValueJoin;
                        joined += conflict.values[v].value;
                    }
                    setCell(col, store.Keep(joined));
                }
                report.conflicts.push_back(std::move(conflict));
            }
        }
        addRow();
    }
    report.groups = static_cast<std::int64_t>(order.size());
    SortNaturally(report.doNotFit);
    SortNaturally(report.duplicateReferences);

    // Board quantities go in a column after the last one used.
    int newColCount = std::max(colCount, static_cast<int>(widest));
    if (orderColumn) {
        const int orderCol = newLastCol + 1;
        newColCount = std::max(newColCount, orderCol + 1);
        std::size_t g = 0;
        for (std::size_t i = 0; i < result.size(); ++i) {
            if (header && i == 0) {
                result[i].Set(static_cast<std::size_t>(orderCol), "Order Qty");
                continue;
            }
            const std::int64_t quantity = quantities[g++];
            std::int64_t total = 0;
            if (quantity > 0) {
                if (__builtin_mul_overflow(quantity, options.boards.value_or(1), &total))
                    throw ETooLarge("The order quantity is too large");
                std::int64_t spares = options.sparesFixed.value_or(0);
                if (options.sparesPercent) {
                    // Rounded up: total * percent / 100 without overflowing first.
                    const std::int64_t percent = *options.sparesPercent;
                    if (__builtin_mul_overflow(total / 100, percent, &spares))
                        throw ETooLarge("The order quantity is too large");
                    spares += ((total % 100) * percent + 99) / 100;
                }
                if (__builtin_add_overflow(total, spares, &total))
                    throw ETooLarge("The order quantity is too large");
            }
            result[i].Set(static_cast<std::size_t>(orderCol), std::to_string(total));
        }
        newLastCol = orderCol;
    }

    PutCollatedRows(table, newColCount, std::move(result));
    table.SetLastCol(newLastCol);
    table.SetPlacementCol(-1);
    return std::nullopt;
}

}  // namespace tallovar

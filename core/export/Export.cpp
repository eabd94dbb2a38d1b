/*
 * Turns a cell table into export rows handed to a sink, plus a report that ExportSummary turns
 * into one sentence. The Parse functions turn option text into columns, a row order and rotation
 * offsets. PlanExport then points each output column at a table column, a placement-file field or
 * a made value, or refuses with a message. RunExport plans first, then drives ExportRun in a fixed
 * order: Collect builds items from rows, OrderList merges them into part groups, Sort orders them,
 * and Write sends a header row and one row per item. The items and their reference views live in
 * ExportRun and are rebuilt by OrderList, so a later step must not run before an earlier one.
 */
#include "core/export/Export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <stdexcept>

#include "core/collate/OptionsCollate.h"
#include "core/collate/OptionsCollateSteps.h"
#include "core/collate/References.h"
#include "core/io/CsvWriter.h"
#include "core/text/GroupIndex.h"
#include "core/text/Text.h"
#include "core/text/TextEncoding.h"

namespace tallovar {

namespace {

// Column numbers past this are typing slips, not columns.
constexpr int kMaxExportColumn = 1'000'000;

// The whole text must be an int, with no sign '+', spaces or trailing characters: "3" gives 3,
// while "3a", " 3" and an out-of-range number give nothing. "-1" parses here and is refused by the
// callers' range checks.
[[nodiscard]] std::optional<int> ColumnNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
    return value;
}

// from_chars does not take a leading '+', so one is dropped after trimming. "+90" gives 90 and
// "-45.5" gives -45.5, while "90deg" gives nothing.
[[nodiscard]] std::optional<double> Angle(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
    return value;
}

// Rules that make their cells without a table column.
[[nodiscard]] bool MadeWithoutColumn(CellRule rule) {
    // PlanExport leaves these rules as they are when no column is found, and turns every other
    // rule into an empty constant.
    return rule == CellRule::Constant || rule == CellRule::ItemNumber ||
           rule == CellRule::Quantity || rule == CellRule::OrderQuantity ||
           rule == CellRule::PartNumber;
}

// Finds columns in the table's header row by name or by role.
class Header {
  public:
    // Rows count from 1 and RowCount is one past the last, so row 1 is the header only when the
    // table says so and that row exists.
    Header(const CellTable& table, int width) : width_(width) {
        if (table.FirstRowIsHeader() && table.RowCount() > 1) row_ = &table.RowCells(1);
    }
    [[nodiscard]] bool Present() const { return row_ != nullptr; }
    // With no header row, every name is empty, so Named and ForRole find nothing.
    [[nodiscard]] std::string_view Name(int column) const {
        return row_ ? Trim(row_->Get(static_cast<std::size_t>(column))) : std::string_view();
    }
    // The first pass looks for the exact trimmed text and the second for a folded heading, so an
    // exact spelling wins over an earlier look-alike. Within each pass the leftmost match wins,
    // and -1 means not found.
    [[nodiscard]] int Named(std::string_view name) const {
        const std::string folded = FoldedHeading(name);
        for (int c = 0; c < width_; ++c) {
            if (Name(c) == Trim(name)) return c;
        }
        for (int c = 0; c < width_ && !folded.empty(); ++c) {
            if (FoldedHeading(Name(c)) == folded) return c;
        }
        return -1;
    }
    // A lower RoleRank is a better match and a negative one no match. A tie keeps the leftmost
    // column because the comparison is strict.
    [[nodiscard]] int ForRole(ColumnRole role) const {
        int best = -1;
        int bestRank = 0;
        for (int c = 0; c < width_ && row_; ++c) {
            const int rank = RoleRank(role, Name(c));
            if (rank >= 0 && (best < 0 || rank < bestRank)) {
                best = c;
                bestRank = rank;
            }
        }
        return best;
    }

  private:
    // Points into the table, so a Header must not outlive it.
    const CellRow* row_ = nullptr;
    int width_ = 0;
};

// Picks one of three reasons: a named source that no header has, no header row at all, or no
// header that looks like the role. Example: heading "X" with source "PosX" reads The export needs
// a column for "X": no column is named "PosX". Name its column (for example "X=3").
[[nodiscard]] std::string MissingColumn(const ExportPreset* preset, const ExportColumn& column,
                                        bool header) {
    std::string text =
        std::string(preset ? "The " + std::string(preset->name) + " export" : "The export") +
        " needs a column for \"" + column.heading + "\": ";
    if (!column.source.empty() && column.role == ColumnRole::None)
        text += "no column is named \"" + column.source + "\".";
    else if (!header)
        text += "the table has no header row to find it by.";
    else
        text += "no column header reads like " + RoleExamples(column.role) + ".";
    return text + " Name its column (for example \"" + column.heading + "=3\").";
}

}  // namespace

// Items take the forms "Heading=3" (copy column 3), "Heading=Name" (find by header name),
// "Heading==text" (constant), a bare number or a bare name. A bare name doubles as the heading,
// and a bare number leaves the heading empty for PlanExport to fill in. Any bad item throws
// invalid_argument naming it.
std::vector<ExportColumn> ParseExportColumns(std::string_view text) {
    std::vector<ExportColumn> columns;
    for (const std::string& item : ParseWordList(text)) {
        ExportColumn column;
        const std::size_t equals = item.find('=');
        std::string_view source = item;
        if (equals != std::string::npos) {
            column.heading = std::string(Trim(std::string_view(item).substr(0, equals)));
            source = std::string_view(item).substr(equals + 1);
            if (column.heading.empty())
                throw std::invalid_argument("a column needs a heading before '=', not '" + item +
                                            "'");
            // The constant text is kept untrimmed, so "Note== DNP" writes " DNP" with its space.
            if (source.starts_with('=')) {
                column.rule = CellRule::Constant;
                column.source = std::string(source.substr(1));
                columns.push_back(std::move(column));
                continue;
            }
            source = Trim(source);
        }
        if (const auto number = ColumnNumber(source)) {
            // A negative number parsed by ColumnNumber is refused here, together with numbers at
            // or above the limit.
            if (*number < 0 || *number >= kMaxExportColumn)
                throw std::invalid_argument("no column " + std::string(source) + " in '" + item +
                                            "'");
            column.column = *number;
        } else if (source.empty()) {
            throw std::invalid_argument("a column needs a number or a name after '=', not '" +
                                        item + "'");
        } else {
            column.source = std::string(source);
            if (column.heading.empty()) column.heading = column.source;
        }
        columns.push_back(std::move(column));
    }
    if (columns.empty()) throw std::invalid_argument("no columns in '" + std::string(text) + "'");
    return columns;
}

// The words must match exactly. "col:N" needs N from 0 to 999999, so "col:", "col:-1" and "Col:2"
// all throw.
void ParseRowOrder(std::string_view text, ExportOptions& options) {
    if (text == "input") {
        options.order = RowOrder::Input;
    } else if (text == "ref") {
        options.order = RowOrder::Reference;
    } else if (text == "qty") {
        options.order = RowOrder::Quantity;
    } else if (const auto number =
                   text.starts_with("col:") ? ColumnNumber(text.substr(4)) : std::nullopt;
               number && *number >= 0 && *number < kMaxExportColumn) {
        options.order = RowOrder::Column;
        options.orderColumn = *number;
    } else {
        throw std::invalid_argument("the row order is ref, col:N, qty or input, not '" +
                                    std::string(text) + "'");
    }
}

// The last '=' splits the item, so a footprint may hold '=': "A=B=90" gives footprint "A=B" and 90
// degrees. Angles beyond ±360 and items with nothing before '=' throw.
std::vector<RotationOffset> ParseRotationOffsets(std::string_view text) {
    std::vector<RotationOffset> offsets;
    for (const std::string& item : ParseWordList(text)) {
        const std::size_t equals = item.rfind('=');
        const auto angle = equals == std::string::npos
                               ? std::nullopt
                               : Angle(std::string_view(item).substr(equals + 1));
        if (!angle || equals == 0 || std::abs(*angle) > 360)
            throw std::invalid_argument("a rotation offset is FOOTPRINT=DEGREES, not '" + item +
                                        "'");
        offsets.push_back({std::string(Trim(std::string_view(item).substr(0, equals))), *angle});
    }
    return offsets;
}

// Joins the offsets with commas as FOOTPRINT=DEGREES, the same form ParseRotationOffsets reads.
std::string RotationOffsetsText(std::span<const RotationOffset> offsets) {
    std::string text;
    for (const RotationOffset& offset : offsets)
        text += (text.empty() ? "" : ",") + offset.footprint + "=" +
                FormatPlacementNumber(offset.degrees);
    return text;
}

// Builds the column list from the preset, the defaults and the user's choices, then resolves each
// column to a number. A refusal stops the export, but the loop goes on resolving the remaining
// columns and keeps only the first message.
ExportPlan PlanExport(const CellTable& table, const ExportOptions& options) {
    ExportPlan plan;
    if (options.refColumn < 0 || options.refColumn >= kMaxExportColumn) {
        plan.refusal = "The reference column must be 0 or more.";
        return plan;
    }
    if (!options.preset.empty()) {
        plan.preset = FindExportPreset(options.preset);
        if (!plan.preset) {
            plan.refusal =
                "No export preset named \"" + options.preset + "\" (" + ExportPresetNames() + ").";
            return plan;
        }
    }
    const int width = table.UsedWidth();
    const Header header(table, width);
    // With placement files, X, Y, rotation and side come from the files as columns numbered past
    // the table's width.
    const bool filePlacements = !options.placements.empty();

    std::vector<ExportColumn> columns;
    // Preset columns start unresolved (-1), and a preset constant rides in source.
    if (plan.preset && !options.replacePreset) {
        for (const PresetColumn& entry : plan.preset->columns) {
            ExportColumn column{.heading = entry.heading,
                                .rule = entry.rule,
                                .column = -1,
                                .source = entry.constant,
                                .role = entry.role,
                                .required = entry.required};
            columns.push_back(std::move(column));
        }
    }
    // Without a preset or a choice, every column as it stands.
    if (!plan.preset && options.columns.empty()) {
        for (int c = 0; c < width; ++c)
            columns.push_back(ExportColumn{.heading = {},
                                           .rule = CellRule::Copy,
                                           .column = c,
                                           .source = {},
                                           .role = ColumnRole::None,
                                           .required = false});
    }
    // The user's columns take the place of the preset's of the same heading.
    for (const ExportColumn& chosen : options.columns) {
        // With replacePreset, no preset columns were added and this match is turned off, so each
        // chosen column is appended as it is.
        const auto same = std::find_if(columns.begin(), columns.end(), [&](const ExportColumn& c) {
            return !options.replacePreset &&
                   FoldedHeading(c.heading) == FoldedHeading(chosen.heading);
        });
        // The search covers columns already chosen as well, so a later choice whose heading folds
        // the same as an earlier one replaces it.
        if (same == columns.end()) {
            columns.push_back(chosen);
            continue;
        }
        // The preset's rule is kept unless the choice is a constant. "X=5" against a preset X
        // column in millimetres copies column 5 but still writes millimetres. Clearing the role
        // stops the header search by role from overriding the choice.
        if (chosen.rule == CellRule::Constant) {
            same->rule = CellRule::Constant;
            same->source = chosen.source;
        } else {
            same->column = chosen.column;
            same->source = chosen.source;
            same->role = ColumnRole::None;
        }
        same->heading = chosen.heading;
    }

    // Resolution order: constants and numbered columns, then named sources, then the reference
    // role, then placement-file fields, then a header search by role.
    for (ExportColumn& column : columns) {
        if (column.rule == CellRule::Constant || column.column >= 0) {
            // Found already.
        } else if (!column.source.empty()) {
            column.column = header.Named(column.source);
            if (column.column < 0) {
                column.role = ColumnRole::None;
                // Only the first failure becomes the refusal, and the continue leaves this column
                // unresolved.
                if (!plan.refusal) plan.refusal = MissingColumn(plan.preset, column, true);
                continue;
            }
        } else if (column.role == ColumnRole::Reference) {
            column.column = options.refColumn;
        } else if (filePlacements &&
                   (column.role == ColumnRole::X || column.role == ColumnRole::Y ||
                    column.role == ColumnRole::Rotation || column.role == ColumnRole::Side)) {
            // These offsets must match the switch in ExportRun::Source. With a table 8 columns
            // wide, X is 8, Y is 9, rotation is 10 and side is 11.
            const int offset = column.role == ColumnRole::X          ? 0
                               : column.role == ColumnRole::Y        ? 1
                               : column.role == ColumnRole::Rotation ? 2
                                                                     : 3;
            column.column = width + offset;
        } else if (column.role != ColumnRole::None) {
            column.column = header.ForRole(column.role);
            // Only a required column refuses. An optional one falls through to become an empty
            // constant below.
            if (column.column < 0 && column.required) {
                if (!plan.refusal)
                    plan.refusal = MissingColumn(plan.preset, column, header.Present());
                continue;
            }
        }
        // Example: an optional manufacturer column with no matching header becomes a constant ""
        // and writes empty cells.
        if (column.column < 0 && !MadeWithoutColumn(column.rule)) {
            // An optional column the table lacks stays empty.
            column.rule = CellRule::Constant;
            column.source.clear();
        }
        // A copy of the reference column becomes References, so it shows the row's collected
        // references (split, excluded, chunked, joined with the separator) rather than the raw
        // cell.
        if (column.rule == CellRule::Copy && column.column == options.refColumn)
            column.rule = CellRule::References;
        // Only bare-number choices and defaults arrive here without a heading. They take the
        // header text, or "Column 3" when there is no header row or the column is past the table's
        // width.
        if (column.heading.empty())
            column.heading = header.Present() && column.column < width && column.column >= 0
                                 ? std::string(header.Name(column.column))
                                 : "Column " + std::to_string(column.column);
    }
    plan.columns = std::move(columns);
    return plan;
}

namespace {

// One row of output before its cells are made: the table row it comes from
// and its references (a run in the export's list of them).
struct Item {
    // Table row number, used for every cell that is copied.
    int row = 0;
    // firstRef and refCount select a run in ExportRun::refs_; refCount is 0 when references were
    // not split or the cell had none.
    std::uint32_t firstRef = 0;
    std::uint32_t refCount = 0;
    // Also set by Sort for quantity order outside order lists.
    std::int64_t quantity = 0;  // order list: the group's parts
    // Index into ExportRun::records_, or -1 when cells come from the table.
    int record = -1;            // placement from a file
    std::string key;            // order list: the part number
};

// Holds one export's state. Items point at runs of refs_, whose views point either into table
// cells or into owned_. The table, options, plan and report are held by reference and must outlive
// the run.
class ExportRun {
  public:
    ExportRun(const CellTable& table, const ExportOptions& options, const ExportPlan& plan,
              ExportReport& report)
        : table_(table),
          options_(options),
          plan_(plan),
          report_(report),
          width_(table.UsedWidth()) {
        const Header header(table, width_);
        // Role columns come from the header, but a plan column already resolved for MPN or
        // footprint takes their place, so an order list groups by the same column the export
        // writes.
        quantityColumn_ = header.ForRole(ColumnRole::Quantity);
        valueColumn_ = header.ForRole(ColumnRole::Value);
        footprintColumn_ = header.ForRole(ColumnRole::Footprint);
        mpnColumn_ = header.ForRole(ColumnRole::Mpn);
        for (const ExportColumn& column : plan.columns) {
            if (column.role == ColumnRole::Mpn && column.column >= 0) mpnColumn_ = column.column;
            if (column.role == ColumnRole::Footprint && column.column >= 0)
                footprintColumn_ = column.column;
        }
        onePart_ = plan.preset && plan.preset->onePartPerRow;
        // Rows join references with ", " unless a preset names its own separator.
        separator_ = plan.preset ? plan.preset->referenceSeparator : ", ";
        // References are written out when anything is done with them.
        splitRefs_ = plan.preset || !options.exclude.Empty() || options.referencesPerRow > 0;
        // The first record for each reference wins across all files, and later duplicates are
        // dropped. The code uses each new id from placed_ as the index of the record pushed with
        // it.
        for (const PlacementFile& file : options.placements) {
            for (const PlacementRecord& record : file.records) {
                bool added = false;
                const int id = placed_.FindOrAdd(record.reference, added);
                if (added) records_.push_back(&record);
                (void)id;
            }
        }
        // Set by AddPart, and read at the end of Collect to count records that no part used.
        recordUsed_.assign(records_.size(), false);
    }

    void Collect() {
        // Data starts at row 2 below a header row, else at row 1.
        const int first = table_.FirstRowIsHeader() ? 2 : 1;
        ExpandedReferenceCount count;
        std::vector<std::string> expanded;
        std::vector<std::string_view> refs;
        for (int r = first; r < table_.RowCount(); ++r) {
            const CellRow& row = table_.RowCells(r);
            // A row is skipped when all of its cells within the used width are blank.
            if (!Filled(row)) continue;
            if (options_.doNotFit.Active() && options_.doNotFit.Marks(row)) {
                ++report_.doNotFit;
                continue;
            }
            const std::string_view cell = row.Get(static_cast<std::size_t>(options_.refColumn));
            refs.clear();
            bool hadRefs = false;
            if (splitRefs_) {
                // A range piece is expanded into single references. The copies go into owned_,
                // because the views in refs must outlive this row's buffer.
                ForEachReferencePiece(cell, [&](std::string_view piece) {
                    hadRefs = true;
                    if (ReferencePieceKind(piece) == RangeKind::Expanded) {
                        expanded.clear();
                        (void)ExpandReferencePiece(piece, expanded);
                        count.Add(expanded.size());
                        for (std::string& ref : expanded) {
                            owned_.push_back(std::move(ref));
                            refs.push_back(owned_.back());
                        }
                    } else {
                        refs.push_back(piece);
                    }
                });
                // Excluded references are dropped and recorded one by one in the report.
                std::erase_if(refs, [&](std::string_view ref) {
                    if (!options_.exclude.Matches(ref)) return false;
                    report_.excluded.emplace_back(ref);
                    return true;
                });
                // A row whose references were all excluded is dropped. A row with an empty
                // reference cell stays, with no references.
                if (hadRefs && refs.empty()) continue;
            }
            // A one-part preset gives each reference its own item, and a row with no references
            // gives none.
            if (onePart_) {
                for (const std::string_view ref : refs)
                    AddPart(r, ref);
                continue;
            }
            // Example: 5 references at 2 per row give items of 2, 2 and 1. With no limit, one item
            // takes them all, and the max with 1 lets the do-while still make one empty item for a
            // row without references.
            const std::size_t chunk = options_.referencesPerRow > 0
                                          ? static_cast<std::size_t>(options_.referencesPerRow)
                                          : std::max<std::size_t>(refs.size(), 1);
            std::size_t at = 0;
            do {
                const std::size_t n = std::min(chunk, refs.size() - at);
                Item item;
                item.row = r;
                item.firstRef = static_cast<std::uint32_t>(refs_.size());
                item.refCount = static_cast<std::uint32_t>(n);
                refs_.insert(refs_.end(), refs.begin() + static_cast<std::ptrdiff_t>(at),
                             refs.begin() + static_cast<std::ptrdiff_t>(at + n));
                items_.push_back(std::move(item));
                at += n;
            } while (at < refs.size());
        }
        // Placement records never matched by a part, and not excluded by name, are counted as
        // missing from the list.
        for (std::size_t i = 0; i < records_.size(); ++i) {
            if (!recordUsed_[i] && !options_.exclude.Matches(records_[i]->reference))
                ++report_.placementsNotInList;
        }
    }

    // Runs only for order-list presets. Items sharing a part number are merged into one item that
    // keeps its first row, sums the quantities and collects every reference in input order.
    void OrderList() {
        if (!plan_.preset || !plan_.preset->orderList) return;
        GroupIndex groups;
        std::vector<Item> merged;
        std::vector<std::vector<std::string_view>> groupRefs;
        for (const Item& item : items_) {
            const CellRow& row = table_.RowCells(item.row);
            // The key is the MPN. Without one, it is value and footprint joined by a space: "100n"
            // and "0603" give "100n 0603". Rows with all three empty share the key "" and merge.
            std::string key(Trim(Cell(row, mpnColumn_)));
            if (key.empty()) {
                key = std::string(Trim(Cell(row, valueColumn_)));
                const std::string_view footprint = Trim(Cell(row, footprintColumn_));
                if (!footprint.empty()) key += (key.empty() ? "" : " ") + std::string(footprint);
            }
            bool added = false;
            const int id = groups.FindOrAdd(key, added);
            if (added) {
                merged.push_back(Item{.row = item.row, .key = key});
                groupRefs.emplace_back();
            }
            // Group ids are used as indexes into merged and groupRefs, which grow in step with
            // each new id.
            Item& group = merged[static_cast<std::size_t>(id)];
            group.quantity += Quantity(item);
            auto& list = groupRefs[static_cast<std::size_t>(id)];
            list.insert(list.end(), refs_.begin() + item.firstRef,
                        refs_.begin() + item.firstRef + item.refCount);
        }
        std::vector<std::string_view> refs;
        // Rebuilds refs_ so each group's references form one contiguous run, as Item's firstRef
        // and refCount require.
        for (std::size_t g = 0; g < merged.size(); ++g) {
            merged[g].firstRef = static_cast<std::uint32_t>(refs.size());
            merged[g].refCount = static_cast<std::uint32_t>(groupRefs[g].size());
            refs.insert(refs.end(), groupRefs[g].begin(), groupRefs[g].end());
        }
        refs_ = std::move(refs);
        items_ = std::move(merged);
    }

    // Every order uses a stable sort, so ties keep the input order.
    void Sort() {
        switch (options_.order) {
            case RowOrder::Input:
                return;
            case RowOrder::Reference:
                std::stable_sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) {
                    const std::string_view ra = FirstReference(a);
                    const std::string_view rb = FirstReference(b);
                    // Items without a first reference sort after all others, and two such items
                    // compare equal.
                    if (ra.empty() || rb.empty()) return !ra.empty() && rb.empty();
                    return CompareReferencesNaturally(ra, rb) < 0;
                });
                return;
            case RowOrder::Column:
                std::stable_sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) {
                    return CompareReferencesNaturally(
                               Trim(Cell(table_.RowCells(a.row), options_.orderColumn)),
                               Trim(Cell(table_.RowCells(b.row), options_.orderColumn))) < 0;
                });
                return;
            case RowOrder::Quantity:
                // Order-list items already hold their summed quantity. Other items get theirs now,
                // so larger groups come first.
                for (Item& item : items_) {
                    if (!plan_.preset || !plan_.preset->orderList) item.quantity = Quantity(item);
                }
                std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
                    return a.quantity > b.quantity;
                });
                return;
        }
    }

    // Sends the header row, then at most maxRows data rows, numbered from 1. The cells are views
    // into texts, which the next row overwrites, so the sink must use them before it returns.
    void Write(const ExportSink& sink, std::optional<std::size_t> maxRows) {
        const std::size_t n = plan_.columns.size();
        std::vector<std::string> texts(n);
        std::vector<std::string_view> cells(n);
        for (std::size_t c = 0; c < n; ++c)
            cells[c] = Utf8(plan_.columns[c].heading, texts[c]);
        sink(cells);
        std::size_t written = 0;
        for (const Item& item : items_) {
            if (maxRows && written >= *maxRows) break;
            ++written;
            for (std::size_t c = 0; c < n; ++c)
                cells[c] = Utf8(Make(plan_.columns[c], item, written, texts[c]), texts[c]);
            sink(cells);
        }
        // rows counts data rows written, not counting the header.
        report_.rows = written;
    }

  private:
    // Only stored cells within the used width are checked, and a row with no stored cells is
    // blank.
    [[nodiscard]] bool Filled(const CellRow& row) const {
        const std::size_t count = std::min(row.StoredCount(), static_cast<std::size_t>(width_));
        for (std::size_t c = 0; c < count; ++c) {
            if (!IsBlank(row.Get(c))) return true;
        }
        return false;
    }

    // A negative column, meaning a role the table lacks, reads as an empty cell.
    [[nodiscard]] static std::string_view Cell(const CellRow& row, int column) {
        return column < 0 ? std::string_view() : row.Get(static_cast<std::size_t>(column));
    }

    // With placement files, a reference no file has is reported as not placed and gets no item.
    // Without files, the same happens when the row's X or Y cell is blank.
    void AddPart(int row, std::string_view ref) {
        Item item;
        item.row = row;
        item.firstRef = static_cast<std::uint32_t>(refs_.size());
        item.refCount = 1;
        if (!records_.empty()) {
            const int id = placed_.Find(ref);
            if (id < 0) {
                report_.notPlaced.emplace_back(ref);
                return;
            }
            item.record = id;
            recordUsed_[static_cast<std::size_t>(id)] = true;
        } else {
            // The table's own placement columns: a part without X or Y cannot be placed.
            for (const ExportColumn& column : plan_.columns) {
                if ((column.role == ColumnRole::X || column.role == ColumnRole::Y) &&
                    IsBlank(Cell(table_.RowCells(row), column.column))) {
                    report_.notPlaced.emplace_back(ref);
                    return;
                }
            }
        }
        refs_.push_back(ref);
        items_.push_back(std::move(item));
    }

    // Without collected references, the first piece of the raw reference cell stands in, so
    // unsplit rows still sort by reference.
    [[nodiscard]] std::string_view FirstReference(const Item& item) const {
        if (item.refCount > 0) return refs_[item.firstRef];
        std::string_view first;
        ForEachReferencePiece(Cell(table_.RowCells(item.row), options_.refColumn),
                              [&](std::string_view piece) {
                                  if (first.empty()) first = piece;
                              });
        return first;
    }

    // The parts of a row: its references, else its quantity cell, else 1.
    [[nodiscard]] std::int64_t Quantity(const Item& item) const {
        if (item.refCount > 0) return item.refCount;
        const std::string_view cell = Trim(Cell(table_.RowCells(item.row), quantityColumn_));
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
        if (!cell.empty() && error == std::errc() && end == cell.data() + cell.size() && value >= 0)
            return value;
        if (!splitRefs_) {
            std::int64_t pieces = 0;
            ForEachReferencePiece(Cell(table_.RowCells(item.row), options_.refColumn),
                                  [&](std::string_view) { ++pieces; });
            return pieces;
        }
        return cell.empty() ? 0 : 1;
    }

    // The cell of a table column or of a file's placement.
    [[nodiscard]] std::string_view Source(const Item& item, int column, std::string& text) const {
        // Columns past the table's width are placement-file fields, numbered as in PlanExport. X
        // and Y are formatted in millimetres into text, and rotation and side are passed through
        // as the record holds them.
        if (column < width_ || item.record < 0) return Cell(table_.RowCells(item.row), column);
        const PlacementRecord& record = *records_[static_cast<std::size_t>(item.record)];
        switch (column - width_) {
            case 0:
                return text = FormatPlacementNumber(record.x.Millimetres());
            case 1:
                return text = FormatPlacementNumber(record.y.Millimetres());
            case 2:
                return record.rotation;
            default:
                return record.side;
        }
    }

    // Builds one cell for the column's rule. Made text goes into text and the returned view may
    // point into it, so it stays valid only until text is next written.
    [[nodiscard]] std::string_view Make(const ExportColumn& column, const Item& item,
                                        std::size_t number, std::string& text) const {
        switch (column.rule) {
            case CellRule::Copy:
                return Source(item, column.column, text);
            case CellRule::Constant:
                return column.source;
            case CellRule::References: {
                // Without splitting, the raw cell is written as the table has it, ranges included.
                if (!splitRefs_) return Cell(table_.RowCells(item.row), column.column);
                text.clear();
                // Example: R1 and R2 with the separator ", " give "R1, R2".
                for (std::uint32_t i = 0; i < item.refCount; ++i) {
                    if (i > 0) text += separator_;
                    text += refs_[item.firstRef + i];
                }
                return text;
            }
            case CellRule::Quantity:
                return text = std::to_string(Quantity(item));
            case CellRule::ItemNumber:
                return text = std::to_string(number);
            case CellRule::Millimetres:
            case CellRule::PlainNumber: {
                const std::string_view cell = Source(item, column.column, text);
                Coordinate coordinate;
                // A cell that parses as a length, read as millimetres when it has no unit, is
                // rewritten in millimetres with "mm" appended for Millimetres. Anything else
                // passes through unchanged.
                if (!ParseCoordinate(Trim(cell), LengthUnit::Millimetre, coordinate)) return cell;
                text = FormatPlacementNumber(coordinate.Millimetres());
                if (column.rule == CellRule::Millimetres) text += "mm";
                return text;
            }
            case CellRule::Side: {
                // NormaliseSide's "top" and "bottom" are written capitalised, and any other result
                // is written as it comes back.
                const std::string side = NormaliseSide(Source(item, column.column, text));
                if (side == "top") return text = "Top";
                if (side == "bottom") return text = "Bottom";
                return text = side;
            }
            case CellRule::Rotation:
                return Rotation(item, column.column, text);
            case CellRule::PartNumber:
                return item.key;
            case CellRule::OrderQuantity: {
                const std::int64_t quantity =
                    plan_.preset && plan_.preset->orderList ? item.quantity : Quantity(item);
                if (!options_.boards && !options_.sparesPercent && !options_.sparesFixed)
                    return text = std::to_string(quantity);
                CollateOptions order;
                order.boards = options_.boards;
                order.sparesPercent = options_.sparesPercent;
                order.sparesFixed = options_.sparesFixed;
                return text = std::to_string(OrderQuantity(quantity, order));
            }
        }
        return {};
    }

    // Offsets apply only when the preset allows them, and only the first offset whose glob matches
    // the footprint is used. Example: 270 + 180 = 450 gives 90, and 45 - 90 = -45 gives 315.
    // Without an offset, the number is written as read, so 400 stays 400. A cell that is not a
    // number passes through unchanged.
    [[nodiscard]] std::string_view Rotation(const Item& item, int column, std::string& text) const {
        const std::string_view cell = Source(item, column, text);
        const auto angle = Angle(cell);
        if (!angle) return cell;
        double value = *angle;
        if (plan_.preset && plan_.preset->rotationOffsets) {
            const std::string_view footprint =
                Trim(Cell(table_.RowCells(item.row), footprintColumn_));
            for (const RotationOffset& offset : options_.rotationOffsets) {
                if (!GlobMatches(offset.footprint, footprint)) continue;
                value = std::fmod(value + offset.degrees, 360.0);
                if (value < 0) value += 360.0;
                break;
            }
        }
        return text = FormatPlacementNumber(value);
    }

    // The cell as UTF-8: 8-bit text from an old tool is read as Windows-1252.
    [[nodiscard]] std::string_view Utf8(std::string_view cell, std::string& text) const {
        if (IsValidUtf8(cell)) return cell;
        ++report_.cellsConverted;
        text = Windows1252ToUtf8(cell);
        return text;
    }

    // The run keeps only references to the table, options, plan and report; RunExport keeps all
    // four alive for the whole run.
    const CellTable& table_;
    const ExportOptions& options_;
    const ExportPlan& plan_;
    ExportReport& report_;
    int width_;
    int quantityColumn_ = -1;
    int valueColumn_ = -1;
    int footprintColumn_ = -1;
    int mpnColumn_ = -1;
    bool onePart_ = false;
    bool splitRefs_ = false;
    std::string separator_;
    std::vector<Item> items_;
    // Views into table cells or into owned_. Collect and AddPart fill it, and OrderList rebuilds
    // it.
    std::vector<std::string_view> refs_;
    // A deque keeps its strings in place as more are pushed, which the views in refs_ rely on.
    std::deque<std::string> owned_;  // references written out of ranges
    GroupIndex placed_;
    // Points into the placement files in the options, one record per distinct reference.
    std::vector<const PlacementRecord*> records_;
    std::vector<bool> recordUsed_;
};

}  // namespace

// Returns the planning refusal without writing anything, or nullopt after writing. Counts are
// added to the report passed in, while rows is set.
std::optional<std::string> RunExport(const CellTable& table, const ExportOptions& options,
                                     const ExportSink& sink, ExportReport& report,
                                     std::optional<std::size_t> maxRows) {
    const ExportPlan plan = PlanExport(table, options);
    if (plan.refusal) return plan.refusal;
    ExportRun run(table, options, plan, report);
    // This order is required: OrderList merges what Collect built, Sort may use the merged
    // quantities, and Write numbers rows in the sorted order.
    run.Collect();
    run.OrderList();
    run.Sort();
    run.Write(sink, maxRows);
    return std::nullopt;
}

// Builds one sentence from the report and adds a part only when its count is above zero. Example:
// 23 parts without placement list the first 20 names, then "... and 3 more.".
std::string ExportSummary(const ExportReport& report) {
    std::string text =
        "Exported " + std::to_string(report.rows) + (report.rows == 1 ? " row." : " rows.");
    if (!report.excluded.empty()) text += " " + ExcludedReferencesNote(report.excluded) + ".";
    if (report.doNotFit > 0)
        text += " Left out " + std::to_string(report.doNotFit) + " do-not-fit " +
                (report.doNotFit == 1 ? "row." : "rows.");
    if (!report.notPlaced.empty()) {
        text += " " + std::to_string(report.notPlaced.size()) +
                (report.notPlaced.size() == 1 ? " part has" : " parts have") +
                " no placement and " + (report.notPlaced.size() == 1 ? "is" : "are") + " left out:";
        // At most 20 names are listed, so a large board keeps the summary short.
        for (std::size_t i = 0; i < report.notPlaced.size() && i < 20; ++i)
            text += " " + report.notPlaced[i];
        if (report.notPlaced.size() > 20)
            text += " ... and " + std::to_string(report.notPlaced.size() - 20) + " more";
        text += ".";
    }
    if (report.placementsNotInList > 0)
        text += " " + std::to_string(report.placementsNotInList) +
                (report.placementsNotInList == 1 ? " placement is" : " placements are") +
                " of parts the list does not have.";
    if (report.cellsConverted > 0) text += " " + CsvConversionNote(report.cellsConverted) + ".";
    return text;
}

}  // namespace tallovar

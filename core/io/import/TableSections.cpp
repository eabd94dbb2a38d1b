#include "core/io/import/TableSections.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/text/Text.h"

namespace tallovar {

namespace {

// A block after a blank line is held up to this many rows or bytes; a longer
// one is no trailer and no title.
constexpr std::size_t kHeldRows = 200;
constexpr std::size_t kHeldBytes = std::size_t{1} << 20;
// A table's shape is judged on its first rows.
constexpr std::size_t kShapeRows = 1000;
// The rows below a second table's header it is judged on.
constexpr std::size_t kHeaderSample = 100;
// At most this many title lines stand before a second table's header.
constexpr std::size_t kMostTitleLines = 3;
// A title kept for the summary is cut to this many bytes.
constexpr std::size_t kTitleBytes = 80;

std::vector<std::string_view> Views(const std::vector<std::string>& row) {
    return {row.begin(), row.end()};
}

RowLook LookOfHeld(const std::vector<std::string>& row) {
    const std::vector<std::string_view> views = Views(row);
    return LookOf(views);
}

// One filled cell of text: "Collated Components:".
bool IsTitleRow(const std::vector<std::string>& row) {
    const RowLook look = LookOfHeld(row);
    return look.filled == 1 && !look.hasNumber && !look.hasDesignator;
}

std::size_t LeadingTitles(const std::vector<std::vector<std::string>>& rows) {
    std::size_t titles = 0;
    while (titles < rows.size() && titles < kMostTitleLines && IsTitleRow(rows[titles]))
        ++titles;
    return titles;
}

// The first filled cell of the first row, trimmed and cut short.
std::string TitleOf(const std::vector<std::vector<std::string>>& rows) {
    for (const std::vector<std::string>& row : rows) {
        for (const std::string& cell : row) {
            if (IsBlank(cell)) continue;
            std::string title(Trim(cell).substr(0, kTitleBytes));
            // A cut may split a UTF-8 character: drop its lead bytes.
            while (!title.empty() && (static_cast<unsigned char>(title.back()) & 0xC0) == 0x80)
                title.pop_back();
            if (!title.empty() && static_cast<unsigned char>(title.back()) >= 0xC0)
                title.pop_back();
            return title;
        }
    }
    return {};
}

}  // namespace

TableSections::TableSections(const DelimitedTextOptions& options, bool firstIsHeader, OnRow onRow)
    : options_(options), onRow_(std::move(onRow)), headerPending_(firstIsHeader) {}

bool TableSections::Row(std::span<const std::string_view> fields) {
    if (stopped_) return false;
    const bool seen = found_.firstRows + found_.secondRows > 0 || holding_;
    if (blankSeen_ && seen) {
        if (holding_ && !Decide(false)) return false;
        holding_ = true;
        block_.clear();
        blockBytes_ = 0;
    }
    blankSeen_ = false;
    if (!holding_) return Emit(fields);
    block_.emplace_back(fields.begin(), fields.end());
    for (const std::string_view cell : fields)
        blockBytes_ += cell.size() + 1;
    if (block_.size() >= kHeldRows || blockBytes_ >= kHeldBytes) return DecideFull();
    return true;
}

void TableSections::Blank() {
    blankSeen_ = true;
}

void TableSections::Finish(bool textEnded) {
    if (!holding_ || stopped_) return;
    if (textEnded) {
        (void)Decide(true);
        return;
    }
    // The start of a longer text: what follows is not known.
    holding_ = false;
    std::vector<HeldRow> block = std::move(block_);
    (void)(EmitHeld(title_) && EmitHeld(block));
    title_.clear();
}

bool TableSections::Emit(std::span<const std::string_view> fields) {
    const bool header = headerPending_;
    headerPending_ = false;
    if (!header) {
        if (partRows_ < kShapeRows) kinds_.Add(LookOf(fields));
        ++partRows_;
    }
    const bool first = part_ == Part::First;
    ++(first ? found_.firstRows : found_.secondRows);
    if (first != (options_.table != 2)) return true;
    if (onRow_(fields)) return true;
    stopped_ = true;
    return false;
}

bool TableSections::PassesRowsOn() const {
    return !stopped_ && !blankSeen_ && !holding_ && !headerPending_ && partRows_ >= kShapeRows;
}

bool TableSections::PassedOn(std::size_t rows) {
    partRows_ += rows;
    const bool first = part_ == Part::First;
    (first ? found_.firstRows : found_.secondRows) += rows;
    return first == (options_.table != 2);
}

bool TableSections::EmitHeld(const std::vector<HeldRow>& rows) {
    for (const HeldRow& row : rows) {
        const std::vector<std::string_view> views = Views(row);
        if (!Emit(views)) return false;
    }
    return true;
}

std::size_t TableSections::SecondHeaderIn(const std::vector<HeldRow>& rows,
                                          std::size_t titlesBefore) const {
    const std::size_t none = rows.size();
    if (part_ != Part::First || partRows_ == 0) return none;
    const std::size_t header = LeadingTitles(rows);
    // A second table is titled: a header repeated after a blank line (a page
    // break) goes on with the same table.
    if (header + titlesBefore == 0 || header + 1 >= rows.size()) return none;
    const RowLook look = LookOfHeld(rows[header]);
    ColumnKinds below;
    std::map<std::size_t, std::size_t> widths;
    for (std::size_t i = header + 1; i < rows.size() && i <= header + kHeaderSample; ++i) {
        const RowLook row = LookOfHeld(rows[i]);
        below.Add(row);
        ++widths[row.width];
    }
    const std::size_t usual =
        std::max_element(widths.begin(), widths.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    return ReadsLikeHeader(look, usual) && IsHeaderOver(look, below) ? header : none;
}

bool TableSections::StartSecond(std::vector<HeldRow> titles, std::vector<HeldRow> rows,
                                std::size_t header) {
    titles.insert(titles.end(), std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(header)));
    found_.secondTable = true;
    found_.secondTitle = TitleOf(titles);
    found_.secondHasHeader = true;
    part_ = Part::Second;
    kinds_ = ColumnKinds();
    partRows_ = 0;
    headerPending_ = true;
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(header));
    return EmitHeld(rows);
}

bool TableSections::IsTrailer(const std::vector<HeldRow>& rows) const {
    // A table of fewer than two rows has no shape to judge by.
    if (partRows_ < 2 || rows.empty()) return false;
    for (const HeldRow& row : rows) {
        const RowLook look = LookOfHeld(row);
        if (LooksLikePart(look, kinds_)) return false;
        const std::vector<std::string_view> views = Views(row);
        if (!IsLabelRow(views) && SameShape(look, kinds_)) return false;
    }
    return true;
}

bool TableSections::Decide(bool last) {
    holding_ = false;
    std::vector<HeldRow> block = std::move(block_);
    block_.clear();
    std::vector<HeldRow> title = std::move(title_);
    title_.clear();
    const std::size_t header = SecondHeaderIn(block, title.size());
    if (header < block.size()) return StartSecond(std::move(title), std::move(block), header);
    // A block of title lines waits for the block after it.
    if (!last && title.empty() && part_ == Part::First && !block.empty() &&
        LeadingTitles(block) == block.size()) {
        title_ = std::move(block);
        return true;
    }
    if (last && options_.trailer == TrailerChoice::Auto) {
        std::vector<HeldRow> rows = title;
        rows.insert(rows.end(), block.begin(), block.end());
        if (IsTrailer(rows)) {
            found_.trailerRows = rows.size();
            found_.trailerTitle = TitleOf(rows);
            return true;
        }
    }
    return EmitHeld(title) && EmitHeld(block);
}

bool TableSections::DecideFull() {
    holding_ = false;
    std::vector<HeldRow> block = std::move(block_);
    block_.clear();
    std::vector<HeldRow> title = std::move(title_);
    title_.clear();
    const std::size_t header = SecondHeaderIn(block, title.size());
    if (header < block.size()) return StartSecond(std::move(title), std::move(block), header);
    return EmitHeld(title) && EmitHeld(block);
}

}  // namespace tallovar

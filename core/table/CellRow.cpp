#include "core/table/CellRow.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "core/table/Errors.h"

namespace tallovar {

namespace {

constexpr std::size_t kMaxRowText = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kWord = sizeof(std::uint32_t);

void Store(char* block, std::size_t word, std::size_t value) {
    const auto number = static_cast<std::uint32_t>(value);
    std::memcpy(block + word * kWord, &number, kWord);
}

// The cells that a row holding cells (no more than limit of them) stores: the
// trailing empty ones go.
std::size_t StoredCells(std::span<const std::string_view> cells, std::size_t limit) {
    std::size_t count = std::min(cells.size(), limit);
    while (count > 0 && cells[count - 1].empty())
        --count;
    return count;
}

std::size_t BlockSizeFor(std::span<const std::string_view> cells, std::size_t count) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += cells[i].size();
    if (total > kMaxRowText) throw ETooLarge("A table row cannot hold more than 4 GiB of text");
    return (1 + count) * kWord + total;
}

// A heap block for size bytes, with the holder count before it set to one.
// The row's data starts kWord bytes in.
std::unique_ptr<char[]> NewBlock(std::size_t size) {
    auto block = std::make_unique_for_overwrite<char[]>(kWord + size);
    Store(block.get(), 0, 1);
    return block;
}

char* Payload(const std::unique_ptr<char[]>& block) {
    return block.get() + kWord;
}

void FillBlock(char* block, std::span<const std::string_view> cells, std::size_t count) {
    Store(block, 0, count);
    char* text = block + (1 + count) * kWord;
    std::size_t end = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!cells[i].empty()) std::memcpy(text + end, cells[i].data(), cells[i].size());
        end += cells[i].size();
        Store(block, 1 + i, end);
    }
}

}  // namespace

CellRow::CellRow(const CellRow& other) : data_(other.data_), owner_(other.owner_) {
    if (IsView())
        Arena()->AddUser();
    else if (data_ != nullptr)
        SetHolders(Holders() + 1);
}

CellRow::CellRow(CellRow&& other) noexcept : data_(other.data_), owner_(other.owner_) {
    other.data_ = nullptr;
    other.owner_ = 0;
}

CellRow& CellRow::operator=(CellRow&& other) noexcept {
    if (this != &other) {
        Free();
        data_ = std::exchange(other.data_, nullptr);
        owner_ = std::exchange(other.owner_, 0);
    }
    return *this;
}

CellRow& CellRow::operator=(const CellRow& other) {
    if (this != &other) *this = CellRow(other);
    return *this;
}

void CellRow::Free() noexcept {
    if (IsView()) {
        Arena()->Release();
    } else if (data_ != nullptr) {
        const std::uint32_t holders = Holders();
        if (holders > 1)
            SetHolders(holders - 1);
        else if (owner_ != 0)
            Arena()->Release();
        else
            delete[](data_ - kWord);
    }
    data_ = nullptr;
    owner_ = 0;
}

void CellRow::Adopt(std::unique_ptr<char[]> block) noexcept {
    Free();
    data_ = block.release() + kWord;
}

void CellRow::Unshare() {
    if (Holders() == 1) return;
    const std::size_t size = BlockSize();
    auto block = NewBlock(size);
    std::memcpy(Payload(block), data_, size);
    Adopt(std::move(block));
}

bool CellRow::SameCells(const CellRow& other) const {
    if (data_ == other.data_) return true;
    if (IsView() || other.IsView()) {
        std::vector<std::string_view> mine;
        std::vector<std::string_view> theirs;
        Views(mine);
        other.Views(theirs);
        return mine == theirs;
    }
    const std::size_t count = StoredCount();
    if (count == 0 || count != other.StoredCount()) return false;
    return std::memcmp(data_, other.data_, (1 + count) * kWord) == 0 && Text() == other.Text();
}

std::size_t CellRow::UnsharedBytes() const {
    // A view's text belongs to the loaded file's, which its rows share.
    return data_ != nullptr && !IsView() && Holders() == 1 ? kWord + BlockSize() : 0;
}

std::size_t CellRow::BlockSize() const {
    const std::size_t count = StoredCount();
    return (1 + count) * kWord + End(count - 1);
}

std::string_view CellRow::ViewCell(std::size_t i) const {
    const char* start = data_;
    for (; i > 0; --i) {
        start = std::strchr(start, '\t');
        if (start == nullptr) return {};
        ++start;
    }
    return {start, static_cast<std::size_t>(::strchrnul(start, '\t') - start)};
}

std::string_view CellRow::ViewText() const {
    std::string_view line(data_);
    // Tabs at the end only part empty cells.
    return line.substr(0, line.find_last_not_of('\t') + 1);
}

std::size_t CellRow::ViewCount() const {
    const std::string_view text = ViewText();
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\t'));
}

void CellRow::AssignView(const char* line, RowArena& arena) {
    arena.AddUser();
    Free();
    data_ = const_cast<char*>(line);  // a view is never written through
    owner_ = reinterpret_cast<std::uintptr_t>(&arena) | kViewTag;
}

void CellRow::Views(std::vector<std::string_view>& out) const {
    if (IsView()) {
        std::string_view text = ViewText();
        for (std::size_t tab = text.find('\t'); tab != std::string_view::npos;
             tab = text.find('\t')) {
            out.push_back(text.substr(0, tab));
            text.remove_prefix(tab + 1);
        }
        out.push_back(text);
        return;
    }
    const std::size_t count = StoredCount();
    out.reserve(out.size() + count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(Get(i));
}

void CellRow::Assign(std::span<const std::string_view> cells, std::size_t limit) {
    const std::size_t count = StoredCells(cells, limit);
    if (count == 0) {
        Free();
        return;
    }
    // The cells may lie in this row's own block: build the new one first.
    auto block = NewBlock(BlockSizeFor(cells, count));
    FillBlock(Payload(block), cells, count);
    Adopt(std::move(block));
}

void CellRow::AssignInArena(std::span<const std::string_view> cells, std::size_t limit,
                            RowArena& arena) {
    const std::size_t count = StoredCells(cells, limit);
    if (count == 0) {
        Free();
        return;
    }
    char* block = arena.Allocate(kWord + BlockSizeFor(cells, count));
    Store(block, 0, 1);
    FillBlock(block + kWord, cells, count);
    Free();
    data_ = block + kWord;
    owner_ = reinterpret_cast<std::uintptr_t>(&arena);
}

void CellRow::Set(std::size_t i, std::string_view value) {
    if (IsView()) {
        if (value == Get(i)) return;
        // The row gets a block of its own; value may lie in the line, which
        // Assign reads before it lets go of it.
        std::vector<std::string_view> cells;
        Views(cells);
        if (i >= cells.size()) cells.resize(i + 1);
        cells[i] = value;
        Assign(cells, cells.size());
        return;
    }
    const std::size_t count = StoredCount();
    const std::size_t oldText = count > 0 ? End(count - 1) : 0;
    if (i >= count) {
        if (value.empty()) return;
        // Append, with empty cells between the last stored one and cell i.
        if (oldText + value.size() > kMaxRowText)
            throw ETooLarge("A table row cannot hold more than 4 GiB of text");
        auto owner = NewBlock((2 + i) * kWord + oldText + value.size());
        char* block = Payload(owner);
        Store(block, 0, i + 1);
        for (std::size_t k = 0; k < i; ++k)
            Store(block, 1 + k, k < count ? End(k) : oldText);
        Store(block, 1 + i, oldText + value.size());
        char* text = block + (2 + i) * kWord;
        if (oldText > 0) std::memcpy(text, TextStart(), oldText);
        std::memcpy(text + oldText, value.data(), value.size());
        Adopt(std::move(owner));
        return;
    }
    const std::size_t begin = Begin(i);
    const std::size_t end = End(i);
    if (value.size() == end - begin) {
        if (value == Get(i)) return;
        // Written in place, into a block of this row's own; a value lying in
        // the shared block stays valid, as its other holders keep it.
        Unshare();
        if (!value.empty())
            std::memmove(data_ + (1 + count) * kWord + begin, value.data(), value.size());
        return;
    }
    if (value.empty() && i + 1 == count) {
        Truncate(i);  // the last cell goes, and any empty ones before it
        return;
    }
    const std::size_t total = oldText - (end - begin) + value.size();
    if (total > kMaxRowText) throw ETooLarge("A table row cannot hold more than 4 GiB of text");
    // The value may lie in this row's own block: build the new one first.
    auto owner = NewBlock((1 + count) * kWord + total);
    char* block = Payload(owner);
    std::memcpy(block, data_, (1 + i) * kWord);
    for (std::size_t k = i; k < count; ++k)
        Store(block, 1 + k, End(k) - end + begin + value.size());
    char* text = block + (1 + count) * kWord;
    const char* old = TextStart();
    std::memcpy(text, old, begin);
    if (!value.empty()) std::memcpy(text + begin, value.data(), value.size());
    std::memcpy(text + begin + value.size(), old + end, oldText - end);
    Adopt(std::move(owner));
}

void CellRow::Overwrite(std::size_t first, std::span<const std::string_view> cells,
                        std::size_t limit) {
    const std::size_t stored = StoredCount();
    if (first == 0 && cells.size() >= stored) {
        Assign(cells, limit);
        return;
    }
    // Views into this row's own block stay valid: Assign builds the new
    // block before it lets go of the old one.
    std::vector<std::string_view> merged;
    merged.reserve(std::max(stored, first + cells.size()));
    for (std::size_t i = 0; i < first; ++i)
        merged.push_back(Get(i));
    merged.insert(merged.end(), cells.begin(), cells.end());
    for (std::size_t i = first + cells.size(); i < stored; ++i)
        merged.push_back(Get(i));
    Assign(merged, limit);
}

void CellRow::Truncate(std::size_t count) {
    if (count >= StoredCount()) return;
    std::vector<std::string_view> cells;
    Views(cells);
    Assign(cells, count);
}

}  // namespace tallovar

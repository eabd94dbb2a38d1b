/*
 * Builds a one-sheet .xlsx in a temporary file made private first, then copies it to the target
 * path on Commit. The Book holds the libxlsxwriter handles, the temporary path, the most
 * characters seen per column and a reused text buffer. Its destructor closes a still-open workbook
 * and deletes the temporary file, so a throw at any step leaves no temporary behind. Rows go in
 * only in order, since row_ only grows.
 */
#include "core/export/WorkbookWriter.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "core/export/SpreadsheetCells.h"
#include "core/io/FileIO.h"
#include "core/table/Errors.h"

namespace tallovar {

namespace {

// Widths count characters; a very long cell makes the column no wider than this.
constexpr double kMaxWidth = 80;
constexpr double kMinWidth = 6;

// Counts bytes that are not UTF-8 continuation bytes (10xxxxxx): "aé" is three bytes but two
// characters.
[[nodiscard]] std::size_t Characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

// The first count characters of UTF-8 text.
[[nodiscard]] std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Stops just before the lead byte numbered count from zero: for "aéb" and count 2, b's
        // lead byte at index 3 is that one, so "aé" is kept; shorter text comes back whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count)
            return text.substr(0, i);
    }
    return text;
}

[[nodiscard]] std::string TemporaryPath() {
    std::random_device random;
    // Two draws, the first shifted 32 bits up, give the number printed as 16 hex digits.
    const std::uint64_t number = (static_cast<std::uint64_t>(random()) << 32) ^ random();
    char name[40];
    std::snprintf(name, sizeof name, "tallovar-%016llx.xlsx",
                  static_cast<unsigned long long>(number));
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = "/tmp";
    return (folder / name).string();
}

}  // namespace

struct WorkbookWriter::Book {
    std::string temporary;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    // Per column, the most characters of any cell written there.
    std::vector<std::size_t> widths;
    std::string text;  // a cell with its terminating NUL

    // Also runs when the writer's constructor throws, because book_ is built by then; the
    // temporary file goes after a Commit as after a failure.
    ~Book() {
        if (workbook) workbook_close(workbook);
        if (!temporary.empty()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
        }
    }
};

WorkbookWriter::WorkbookWriter(std::string path, bool headingRow)
    : book_(std::make_unique<Book>()), path_(std::move(path)), headingRow_(headingRow) {
    // Only the user may read the workbook while it is made.
    book_->temporary = TemporaryPath();
    if (!MakePrivateFile(book_->temporary)) {
        // Cleared so the destructor deletes no file this writer did not make.
        book_->temporary.clear();
        throw EFCreateError(path_);
    }
    lxw_workbook_options options{};
    // In constant-memory mode a row is written out once a later row starts, which keeps memory
    // bounded.
    options.constant_memory = LXW_TRUE;
    book_->workbook = workbook_new_opt(book_->temporary.c_str(), &options);
    if (!book_->workbook) throw EFCreateError(path_);
    book_->sheet = workbook_add_worksheet(book_->workbook, nullptr);
    book_->bold = workbook_add_format(book_->workbook);
    if (!book_->sheet || !book_->bold) throw EFCreateError(path_);
    format_set_bold(book_->bold);
    if (headingRow_) worksheet_freeze_panes(book_->sheet, 1, 0);
}

WorkbookWriter::~WorkbookWriter() = default;

void WorkbookWriter::AddRow(std::span<const std::string_view> cells) {
    // row_ counts rows added so far, so the 1,048,577th row is refused before anything is written.
    if (row_ >= kWorkbookMaxRows)
        throw ETooLarge("A worksheet holds at most 1,048,576 rows; this export has more");
    if (cells.size() > kWorkbookMaxColumns)
        throw ETooLarge("A worksheet holds at most 16,384 columns; this export has " +
                        std::to_string(cells.size()));
    Book& book = *book_;
    if (book.widths.size() < cells.size()) book.widths.resize(cells.size(), 0);
    const bool heading = headingRow_ && row_ == 0;
    const auto row = static_cast<lxw_row_t>(row_);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        std::string_view cell = cells[c];
        // An empty cell writes nothing and leaves the column width alone.
        if (cell.empty()) continue;
        const auto col = static_cast<lxw_col_t>(c);
        std::size_t characters = Characters(cell);
        // Heading cells are never read as numbers, so a heading such as 100 stays bold text.
        if (!heading) {
            if (const auto number = WorkbookNumber(cell)) {
                if (worksheet_write_number(book.sheet, row, col, *number, nullptr) != LXW_NO_ERROR)
                    throw EWriteError();
                book.widths[c] = std::max(book.widths[c], characters);
                continue;
            }
        }
        // The cut falls on a character boundary, never inside a UTF-8 sequence.
        if (characters > kWorkbookMaxCellCharacters) {
            cell = FirstCharacters(cell, kWorkbookMaxCellCharacters);
            characters = kWorkbookMaxCellCharacters;
            ++cut_;
        }
        // A string_view has no terminating NUL, so the cell is copied into the one reused buffer
        // for the C call.
        book.text.assign(cell);
        if (worksheet_write_string(book.sheet, row, col, book.text.c_str(),
                                   heading ? book.bold : nullptr) != LXW_NO_ERROR)
            throw EWriteError();
        book.widths[c] = std::max(book.widths[c], characters);
    }
    ++row_;
}

void WorkbookWriter::Commit() {
    Book& book = *book_;
    for (std::size_t c = 0; c < book.widths.size(); ++c) {
        // Two characters of margin, then clamped: a longest cell of 3 characters gives 6, of 30
        // gives 32, of 200 gives 80; a column of only empty cells gets 6.
        const double width =
            std::clamp(static_cast<double>(book.widths[c]) + 2, kMinWidth, kMaxWidth);
        const auto col = static_cast<lxw_col_t>(c);
        (void)worksheet_set_column(book.sheet, col, col, width, nullptr);
    }
    lxw_workbook* workbook = book.workbook;
    // Cleared first so the destructor never closes it again, even when this close fails.
    book.workbook = nullptr;
    if (workbook_close(workbook) != LXW_NO_ERROR) throw EWriteError();
    // The file is only complete after workbook_close, so the copy starts here.
    SafeFileWriter writer(path_);
    ReadFileBlocks(book.temporary, [&](std::string_view block) {
        writer.Write(block);
        return true;
    });
    writer.Commit();
}

}  // namespace tallovar

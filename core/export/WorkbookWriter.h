#pragma once
// One worksheet in an Excel workbook (.xlsx), written row by row with
// libxlsxwriter in its constant-memory mode, so that memory stays bounded
// however many rows come: the first row bold and frozen when it holds the
// headings, plain decimal numbers as numbers, every other cell as text (never
// a formula), column widths fitted to the longest cell.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tallovar {

// What a workbook can hold: more rows or columns throw ETooLarge; a longer
// cell is cut to this many characters and counted.
inline constexpr std::size_t kWorkbookMaxRows = 1'048'576;
inline constexpr std::size_t kWorkbookMaxColumns = 16'384;
inline constexpr std::size_t kWorkbookMaxCellCharacters = 32'767;

class WorkbookWriter {
  public:
    // Makes the workbook in a private temporary file; Commit puts it at path
    // as a save does (the previous file survives any failure). headingRow:
    // the first row added holds the headings.
    WorkbookWriter(std::string path, bool headingRow);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // The cells must be UTF-8.
    void AddRow(std::span<const std::string_view> cells);
    // Fits the widths, closes the workbook and saves it. Throws EWriteError
    // or EFCreateError.
    void Commit();
    // Cells cut to the limit.
    [[nodiscard]] std::size_t CellsCut() const { return cut_; }

  private:
    struct Book;
    std::unique_ptr<Book> book_;
    std::string path_;
    bool headingRow_;
    std::size_t row_ = 0;
    std::size_t cut_ = 0;
};

}  // namespace tallovar

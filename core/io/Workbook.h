#pragma once
// Files that are no text: what the first bytes say a file is (a ZIP, a PDF,
// an old Office file, a picture, a program), and the worksheets of an Excel
// workbook (.xlsx), read into tab-separated text for the delimited import, so
// that its plan (header, preamble, trailer, second table) reads a sheet as it
// reads a CSV. Every other ZIP, PDF or binary file is refused with a message
// that names what it is.
//
// A workbook is read within bounds: at most kMostWorkbookBytes of file, each
// part at most kMostPartBytes once uncompressed (whatever its header says),
// the shared strings at most kMostSharedStrings and kMostTextBytes of text
// in all. pugixml expands no entity a document declares, so a document of
// nested entities stays its own size.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/import/ImportPlan.h"
#include "core/table/Errors.h"

namespace tallovar {

// A file the parts-list import does not read, with the reason as its text.
class ENotAPartsList : public Exception {
  public:
    using Exception::Exception;
};

inline constexpr std::size_t kMostWorkbookBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMostPartBytes = std::size_t{32} << 20;
inline constexpr std::size_t kMostSharedStrings = std::size_t{1} << 20;
inline constexpr std::size_t kMostTextBytes = std::size_t{64} << 20;

// What the first bytes of a file say it is.
enum class FileKind { Text, Zip, Pdf, OldOffice, Binary };

// The kind of the bytes that start a file (at least the first kilobyte when
// there is one). Text is anything no other kind claims, UTF-16 included.
[[nodiscard]] FileKind KindOfStart(std::string_view start);

// Throws ENotAPartsList for a PDF, an old Office file or other binary.
void RefuseBinary(FileKind kind);

// A worksheet read into text.
struct WorkbookSheet {
    std::string text;                 // tab-separated UTF-8, cells quoted where they need it
    std::string name;                 // the sheet read
    std::vector<std::string> sheets;  // every sheet's name, in the workbook's order
};

// Reads the chosen sheet (its name, or its number from 1; the first when
// empty) of the workbook in bytes. Throws ENotAPartsList naming what the ZIP
// is when it is no workbook this reads ("an OpenDocument spreadsheet", "a
// Word document", "a ZIP archive"), when a bound is passed, when the sheet
// is not there, or when the workbook is damaged.
[[nodiscard]] WorkbookSheet ReadWorkbookSheet(std::string_view bytes, const SheetChoice& sheet);

}  // namespace tallovar

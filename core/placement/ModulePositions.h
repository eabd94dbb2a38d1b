#pragma once
// "Modules Position" (.pos) files: one line per module, its reference first,
// fields separated by runs of spaces.

#include <optional>
#include <string>
#include <vector>

#include "core/table/CellTable.h"
#include "core/table/ColumnOptions.h"
#include "core/table/CommandOutcome.h"

namespace tallovar {

// The file's lines (text rule: CR, LF or CR LF; reading stops at a NUL byte).
// Throws EFOpenError when the file cannot be read.
[[nodiscard]] std::vector<std::string> ReadModulePositionLines(const std::string& path);

// Drops the leading comment block ("#" lines) and the trailer (the last line
// after it). Throws EListError(0) when no line is left after the comments.
[[nodiscard]] std::vector<std::string> RecordLines(std::vector<std::string> lines);

// Appends the kept fields of each record to the row whose reference matches.
// Returns "Some items in the file were not found: " + the missing references,
// or nothing. A negative CompRefIndex (or SkipIndex with DoSkip) throws
// EListError and leaves the table as it was. With an outcome, it also gets
// the counts "placed" (rows written to) and "notFound" (records whose
// reference no row holds), one finding per reference not found and the
// summary "2 rows placed, 1 references not found".
[[nodiscard]] std::optional<std::string> ImportModulePositions(
    CellTable& table, const std::vector<std::string>& lines, const ColumnOptions& options,
    CommandOutcome* outcome = nullptr);

// Reading, comment block, trailer and import in one: the command without its
// dialog. A file with no line but comments throws ENoPositions ("No
// positions in PATH") and changes nothing.
[[nodiscard]] std::optional<std::string> ImportModulePositionFile(
    CellTable& table, const std::string& path, const ColumnOptions& options,
    CommandOutcome* outcome = nullptr);

}  // namespace tallovar

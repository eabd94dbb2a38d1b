#pragma once
// The file import of DelimitedImport.h on bytes from any source that can be
// read in stretches, and from a size of its choosing on read in two halves at
// once (core/io/FileHalves.h): ImportDelimitedFile reads a file by it, and
// the tests and the fuzz target read texts in memory by it, small ones in two
// halves too.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/io/FileHalves.h"
#include "core/io/import/DelimitedImport.h"

namespace tallovar {

// As ImportDelimitedFile on the size bytes that read gives, name being the
// text's in a refusal. Text of at least twoHalvesFrom bytes cut at a
// separator whose line breaks are bytes (UTF-8, Windows-1252) is read in two
// halves at once; the result is always that of a read front to back. A
// source that can read straight into memory offers readInto too.
[[nodiscard]] std::optional<std::string> ImportDelimitedStretches(
    CellTable& table, std::string_view name, const ByteSource& read, std::uint64_t size,
    std::uint64_t twoHalvesFrom, const DelimitedTextOptions& options, DelimitedTextSummary& summary,
    const ReadInto& readInto = {});

}  // namespace tallovar

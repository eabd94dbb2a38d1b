#pragma once
// What the import dialog previews: the start of a file or of the clipboard's
// text, read as the import will read the whole text. No widgets here.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/DelimitedText.h"

namespace tallovar {

// The bytes the preview reads: the whole text, or the start of a longer one.
struct ImportSample {
    std::string Bytes;
    bool Whole = true;
};

// Enough for the preview's rows and for the reader's decisions, which it
// takes from the start of the text; a large file is never read whole twice.
inline constexpr std::size_t kSampleBytes = std::size_t{1} << 20;
inline constexpr std::size_t kPreviewRows = 50;

// The first kSampleBytes of the file. Throws EFOpenError as the import would.
[[nodiscard]] ImportSample FileSample(const std::string& path);
// The first kSampleBytes of a text in memory (the clipboard's).
[[nodiscard]] ImportSample TextSample(std::string_view text);

struct ImportPreview {
    std::vector<std::vector<std::string>> Rows;  // the first rows, as they land in the grid
    DelimitedTextSummary Summary;                // what the reader found in the sample
};

// Reads the sample with the import's own decoding, separator, preamble and
// header decisions, keeping the first rowLimit rows. A sample that is only
// the start of a longer text is read up to its last line break, so that a
// character or a line cut at its end does not show. Text that turns out not
// to be UTF-8 only after the sample is previewed as UTF-8 (the import then
// reads it as Windows-1252 and says so).
[[nodiscard]] ImportPreview ReadImportPreview(const ImportSample& sample,
                                              const DelimitedTextOptions& options,
                                              std::size_t rowLimit = kPreviewRows);

}  // namespace tallovar

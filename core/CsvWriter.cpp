#include "core/CsvWriter.h"

// The writer's first cut: the interface only.

namespace tallovar {

void AppendCsvRecord(std::string& /*out*/, std::span<const std::string_view> /*cells*/,
                     char /*separator*/) {}

void WriteCsvText(const CellTable& /*table*/, int /*lastCol*/, CsvSeparator /*separator*/,
                  const std::function<void(std::string_view)>& /*write*/) {}

void SaveCsvFile(const CellTable& /*table*/, int /*lastCol*/, CsvSeparator /*separator*/,
                 const std::string& /*path*/) {}

}  // namespace tallovar

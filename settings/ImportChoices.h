#pragma once
// The choices of the parts-list import dialog as the settings file keeps them
// between runs: the section "Parts List Import", in the batch program's words
// (Separator=auto|tab|comma|semicolon, Encoding=auto|utf-8|utf-16|windows-1252,
// Header=auto|yes|no, Preamble=auto|keep, Trailer=auto|keep, HeaderLine=N, 0
// for found). The table and the sheet belong to one file and are not kept.

#include "core/io/import/ImportPlan.h"
#include "lib/PlixCustIni.h"

namespace tallovar {

// The highest header line the dialog and the settings take.
inline constexpr int kMostHeaderLine = 1000000;

// A missing key or a word this version does not know reads as auto.
[[nodiscard]] DelimitedTextOptions LoadImportChoices(const TCustomIniFile& store);
// Stores the six keys; committing the store is the caller's.
void StoreImportChoices(TCustomIniFile& store, const DelimitedTextOptions& choices);

}  // namespace tallovar

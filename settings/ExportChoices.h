#pragma once
// The choices of the Export dialog as the settings file keeps them between
// runs: the section "Export", in the batch program's words (Preset=jlc-bom,
// ExcludeRefs=TP*,FID*, Exclude=yes|no, SortRows=ref, RefsPerRow=0,
// ByteOrderMark=yes|no, Formulas=guard|keep) and the house's rotation
// offsets by footprint (RotationOffsets=SOT-23*=180,SOIC*=-90), which the
// jlc-cpl preset applies.

#include <string>

#include "lib/PlixCustIni.h"

namespace tallovar {

struct ExportChoices {
    std::string preset;  // empty for the table's own columns
    std::string excludeRefs;
    bool exclude = false;  // off unless chosen
    std::string sortRows = "input";
    int refsPerRow = 0;
    bool byteOrderMark = false;
    bool keepFormulas = false;
    std::string rotationOffsets;
};

// A missing key reads as its default; the list of references offered is the
// default list until one is kept.
[[nodiscard]] ExportChoices LoadExportChoices(const TCustomIniFile& store);
// Stores the keys; committing the store is the caller's.
void StoreExportChoices(TCustomIniFile& store, const ExportChoices& choices);

}  // namespace tallovar

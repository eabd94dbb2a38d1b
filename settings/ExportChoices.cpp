/*
 * Maps ExportChoices to and from the store's "Export" section, one key per field. The flags are
 * carried by yes/no and keep/guard words, and RefsPerRow goes through decimal text.
 */
#include "settings/ExportChoices.h"

#include <charconv>

#include "core/export/ReferencePatterns.h"

namespace tallovar {

namespace {

constexpr std::string_view kSection = "Export";

}  // namespace

ExportChoices LoadExportChoices(const TCustomIniFile& store) {
    ExportChoices choices;
    choices.preset = store.FetchValue(kSection, "Preset", "");
    choices.excludeRefs = store.FetchValue(kSection, "ExcludeRefs", DefaultExcludedReferences());
    // Only the exact, case-sensitive word "yes" turns the flag on; any other text reads as off.
    choices.exclude = store.FetchValue(kSection, "Exclude", "no") == "yes";
    choices.sortRows = store.FetchValue(kSection, "SortRows", "input");
    const std::string perRow = store.FetchValue(kSection, "RefsPerRow", "0");
    int value = 0;
    const auto [end, error] = std::from_chars(perRow.data(), perRow.data() + perRow.size(), value);
    // The whole text must parse as a non-negative int; "3x", "-2" or an empty value leave the
    // default 0.
    if (error == std::errc() && end == perRow.data() + perRow.size() && value >= 0)
        choices.refsPerRow = value;
    choices.byteOrderMark = store.FetchValue(kSection, "ByteOrderMark", "no") == "yes";
    // Formulas are kept only for "keep"; any other word, the default included, guards them.
    choices.keepFormulas = store.FetchValue(kSection, "Formulas", "guard") == "keep";
    choices.rotationOffsets = store.FetchValue(kSection, "RotationOffsets", "");
    return choices;
}

void StoreExportChoices(TCustomIniFile& store, const ExportChoices& choices) {
    store.StoreValue(kSection, "Preset", choices.preset);
    // This key is written even when empty, so an empty list then loads as empty rather than as the
    // default list.
    store.StoreValue(kSection, "ExcludeRefs", choices.excludeRefs);
    store.StoreValue(kSection, "Exclude", choices.exclude ? "yes" : "no");
    store.StoreValue(kSection, "SortRows", choices.sortRows);
    store.StoreValue(kSection, "RefsPerRow", std::to_string(choices.refsPerRow));
    store.StoreValue(kSection, "ByteOrderMark", choices.byteOrderMark ? "yes" : "no");
    store.StoreValue(kSection, "Formulas", choices.keepFormulas ? "keep" : "guard");
    store.StoreValue(kSection, "RotationOffsets", choices.rotationOffsets);
}

}  // namespace tallovar

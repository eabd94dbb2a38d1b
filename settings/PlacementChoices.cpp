/*
 * Loads and stores PlacementSettings in the "Placement" section. Loading uses a sentinel default
 * to tell whether either do-not-fit key exists at all, and it gathers up to kMostCheckFiles
 * numbered side-file keys. Storing removes the section first and then writes it again.
 */
#include "settings/PlacementChoices.h"

#include <algorithm>
#include <string_view>

#include "core/collate/CollateOptionsText.h"

namespace tallovar {

namespace {

// A value no choice is ever written as: tells a missing key from an empty one.
constexpr std::string_view kMissing = "\x01";

// Keys count from 1: index 0 gives "CheckFile1".
std::string CheckFileKey(std::size_t index) {
    return "CheckFile" + std::to_string(index + 1);
}

}  // namespace

PlacementSettings LoadPlacementSettings(const TCustomIniFile& store) {
    PlacementSettings settings;
    if (store.FetchValue(kPlacementSection, "Units", "mm") == "as-is")
        settings.units = PlacementUnits::AsIs;
    const std::string words = store.FetchValue(kPlacementSection, "DoNotFitWords", kMissing);
    const std::string columns = store.FetchValue(kPlacementSection, "DoNotFitColumns", kMissing);
    // Either key being present sets the rule; the other part then stays empty, and the result of
    // the column read is ignored.
    if (words != kMissing || columns != kMissing) {
        DoNotFitRule rule{.words = {}, .columns = {}, .anyColumn = false};
        if (words != kMissing) rule.words = ParseWordList(words);
        if (columns != kMissing) (void)ReadDoNotFitColumns(columns, rule);
        settings.doNotFit = std::move(rule);
    }
    settings.importFile = store.FetchValue(kPlacementSection, "ImportFile", "");
    for (std::size_t i = 0; i < kMostCheckFiles; ++i) {
        std::string path = store.FetchValue(kPlacementSection, CheckFileKey(i), "");
        // Empty or missing keys are skipped without leaving a gap: CheckFile1 empty and CheckFile2
        // set give a one-path list.
        if (!path.empty()) settings.checkFiles.push_back(std::move(path));
    }
    return settings;
}

void StorePlacementSettings(TCustomIniFile& store, const PlacementSettings& settings) {
    // Written whole, so that fewer side files leave no stale key behind.
    store.RemoveSection(kPlacementSection);
    // Because the section was just removed, this first StoreValue appends it anew at the end of
    // the file.
    store.StoreValue(kPlacementSection, "Units",
                     settings.units == PlacementUnits::AsIs ? "as-is" : "mm");
    if (settings.doNotFit) {
        store.StoreValue(kPlacementSection, "DoNotFitWords", DoNotFitWordsText(*settings.doNotFit));
        store.StoreValue(kPlacementSection, "DoNotFitColumns",
                         DoNotFitColumnsText(*settings.doNotFit));
    }
    if (!settings.importFile.empty())
        store.StoreValue(kPlacementSection, "ImportFile", settings.importFile);
    // Paths past the eighth are not written.
    const std::size_t count = std::min(settings.checkFiles.size(), kMostCheckFiles);
    for (std::size_t i = 0; i < count; ++i)
        store.StoreValue(kPlacementSection, CheckFileKey(i), settings.checkFiles[i]);
}

}  // namespace tallovar

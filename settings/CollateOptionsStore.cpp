#include "settings/CollateOptionsStore.h"

#include "core/collate/CollateOptionsText.h"

namespace tallovar {

namespace {

// A value no option is ever written as: tells a missing key from an empty one.
constexpr std::string_view kMissing = "\x01";

}  // namespace

CollateOptions LoadCollateOptions(const TCustomIniFile& store) {
    return CollateOptionsFromText([&](std::string_view name) -> std::optional<std::string> {
        std::string value = store.FetchValue(kCollateOptionsSection, name, kMissing);
        if (value == kMissing) return std::nullopt;
        return value;
    });
}

void StoreCollateOptions(TCustomIniFile& store, const CollateOptions& options) {
    for (const NamedValue& value : CollateOptionsToText(options))
        store.StoreValue(kCollateOptionsSection, value.name, value.value);
}

}  // namespace tallovar

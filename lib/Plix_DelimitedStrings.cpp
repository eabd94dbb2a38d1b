/*
 * Both JoinWithTabs overloads share one template join.
 */
#include "lib/Plix_DelimitedStrings.h"

namespace tallovar {

namespace {

// A tab follows every item and the last tab is dropped, so the items a, empty, b give a, tab, tab,
// b.
template <typename Item>
std::string Join(std::span<const Item> items) {
    std::string line;
    for (const auto& item : items) {
        line.append(item);
        line.push_back('\t');
    }
    if (!line.empty()) line.pop_back();
    return line;
}

}  // namespace

std::string JoinWithTabs(std::span<const std::string> items) {
    return Join(items);
}
std::string JoinWithTabs(std::span<const std::string_view> items) {
    return Join(items);
}

}  // namespace tallovar

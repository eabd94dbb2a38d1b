#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tallovar {

// Joins the strings with one tab between neighbours; an empty list gives the
// empty text.
[[nodiscard]] std::string JoinWithTabs(std::span<const std::string> items);
[[nodiscard]] std::string JoinWithTabs(std::span<const std::string_view> items);

}  // namespace tallovar

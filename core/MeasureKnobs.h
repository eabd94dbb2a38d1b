#pragma once
// Measurement build only: TALLOVAR_VARIANT=noprefetch,onethread,noarena,nohuge
// turns speed pieces off one by one for the interleaved timing in bench/README.md.

#include <cstdlib>
#include <string_view>

namespace tallovar {

inline bool VariantOff(std::string_view piece) {
    static const char* const variant = std::getenv("TALLOVAR_VARIANT");
    return variant != nullptr && std::string_view(variant).find(piece) != std::string_view::npos;
}

}  // namespace tallovar

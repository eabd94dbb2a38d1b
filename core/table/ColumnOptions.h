#pragma once

#include <string>

namespace tallovar {

// The five values the toolbar holds while a command runs. The defaults are the
// ones a first run shows; every member has one, so that designated
// initialisers may name only the members that differ.
struct ColumnOptions {
    int CompRefIndex = 0;  // column of the component reference
    int SortIndex = 4;     // column of the grouping key
    bool DoSkip = false;
    int SkipIndex = 1;       // column of the skip marker
    std::string Criteria{};  // text the skip marker is compared with
};

}  // namespace tallovar

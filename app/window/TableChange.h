#pragma once
// One way to run an operation on the window's table: the wait cursor for its
// length, and afterwards, also when it throws, the grid is told that the table
// changed, since an operation may have changed part of it before its error.

#include <utility>

#include "app/window/BusyCursor.h"

namespace tallovar {

template <typename Changed, typename Operation>
auto RunTableChange(Changed&& changed, Operation&& operation) {
    struct Refresh {
        Changed& changed;
        ~Refresh() { changed(); }
    } const refresh{changed};
    const BusyCursor busy;
    return std::forward<Operation>(operation)();
}

}  // namespace tallovar

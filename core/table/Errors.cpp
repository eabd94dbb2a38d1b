/*
 * Turns an error, or its text, into the text the error box shows.
 */
#include "core/table/Errors.h"

#include <new>

namespace tallovar {

std::string ErrorBoxText(std::string text) {
    // The unsigned cast makes UTF-8 bytes sort after '.'; a text ending in ')' sorts before it and
    // gets no stop.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text.push_back('.');
    return text;
}

std::string ErrorBoxText(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr)
        return ErrorBoxText("Out of memory");
    return ErrorBoxText(error.what());
}

}  // namespace tallovar

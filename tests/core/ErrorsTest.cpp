/*
 * Checks ErrorBoxText, which turns a message or a caught exception into the text of an error box:
 * a full stop is added only when the last byte compares greater than '.', and failed allocations
 * read as out of memory.
 */
#include <gtest/gtest.h>

#include <new>
#include <utility>

#include "core/table/Errors.h"

namespace tallovar {
namespace {

// The rule compares byte values. ')' and '-' come before '.', so "(-1)" and "dash -" stay as they
// are. '/', digits, letters and UTF-8 bytes above 127 come after it and gain a dot. Text that
// already ends in '.' and empty text are left unchanged.
TEST(ErrorBoxText, FullStopWhenTheLastByteSortsAfterADot) {
    const std::pair<const char*, const char*> cases[] = {
        {"Cannot open file /tmp/a.tab", "Cannot open file /tmp/a.tab."},
        {"List index out of bounds (-1)", "List index out of bounds (-1)"},
        {"Stream write error", "Stream write error."},
        {"ends with a dot.", "ends with a dot."},
        {"ends with a dash -", "ends with a dash -"},  // '-' sorts before '.'
        {"ends with a slash /", "ends with a slash /."},
        {"digit 7", "digit 7."},
        {"", ""},
        {"UTF-8 \xc3\xa9", "UTF-8 \xc3\xa9."},  // bytes above 127 sort after '.'
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(ErrorBoxText(text), shown) << text;
}

// The EListError text ends in ')' and so gets no dot. std::bad_array_new_length derives from
// std::bad_alloc, so it maps to the same out-of-memory text.
TEST(ErrorBoxText, AnErrorGivesItsTextAndAFailedAllocationOutOfMemory) {
    EXPECT_EQ(ErrorBoxText(EListError(-1)), "List index out of bounds (-1)");
    EXPECT_EQ(ErrorBoxText(std::runtime_error("Cannot open file a.tab")),
              "Cannot open file a.tab.");
    EXPECT_EQ(ErrorBoxText(std::bad_alloc()), "Out of memory.");
    EXPECT_EQ(ErrorBoxText(std::bad_array_new_length()), "Out of memory.");
}

}  // namespace
}  // namespace tallovar

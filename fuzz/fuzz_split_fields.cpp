// SplitFieldViews against the piece rule, and the round trip through joining the
// fields with tabs: a line comes back whole when its last field is not empty,
// and without its final tab otherwise.

#include <string>
#include <string_view>
#include <vector>

#include "core/text/Text.h"
#include "fuzz/FuzzSupport.h"

using namespace tallovar;
using namespace tallovar::fuzz;

namespace {

std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string_view> views;
    SplitFieldViews(line, views);
    return {views.begin(), views.end()};
}

std::string JoinWithTabs(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i)
        line += (i > 0 ? "\t" : "") + items[i];
    return line;
}

void CheckLine(std::string_view line) {
    const std::vector<std::string> expected = ReferenceFields(line);
    std::vector<std::string_view> views{"left over"};
    SplitFieldViews(line, views);
    const std::vector<std::string> fields(views.begin(), views.end());
    FUZZ_CHECK(fields == expected, "SplitFieldViews of " + Quote(line));

    const std::string joined = JoinWithTabs(fields);
    const std::string_view back =
        !line.empty() && line.back() == '\t' ? line.substr(0, line.size() - 1) : line;
    FUZZ_CHECK(joined == back,
               "JoinWithTabs(SplitFields(" + Quote(line) + ")) gave " + Quote(joined));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Fields only ever come from lines, which hold no line break.
    for (const std::string& line : ReferenceLines(text))
        CheckLine(line);

    // The other way round: a list without tabs or line breaks in its items and
    // with a non-empty last item survives JoinWithTabs then SplitFields.
    std::vector<std::string> items(1);
    for (const char ch : text) {
        if (ch == '\t' || ch == '\r' || ch == '\n')
            items.emplace_back();
        else
            items.back().push_back(ch);
    }
    if (!items.back().empty()) {
        const std::string line = JoinWithTabs(items);
        FUZZ_CHECK(SplitFields(line) == items, "SplitFields(JoinWithTabs(list)) of " + Quote(line));
    }
    return 0;
}

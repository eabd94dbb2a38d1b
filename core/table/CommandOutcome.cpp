/*
 * Keeps a command's counts in a list searched by name, and splits its findings into runs of
 * neighbouring findings of one kind, whose spans view the outcome's own list and last only until
 * that list changes.
 */
#include "core/table/CommandOutcome.h"

#include <algorithm>
#include <cstddef>

namespace tallovar {

void CommandOutcome::SetCount(std::string_view name, long long value) {
    // Each name is kept once; a new one is appended, so counts keep the order they were first set
    // in.
    const auto found = std::find_if(counts.begin(), counts.end(),
                                    [&](const NamedCount& count) { return count.name == name; });
    if (found != counts.end())
        found->value = value;
    else
        counts.push_back(NamedCount{std::string(name), value});
}

long long CommandOutcome::Count(std::string_view name) const {
    const auto found = std::find_if(counts.begin(), counts.end(),
                                    [&](const NamedCount& count) { return count.name == name; });
    return found != counts.end() ? found->value : 0;
}

std::vector<FindingRun> FindingsByKind(const CommandOutcome& outcome) {
    std::vector<FindingRun> runs;
    const std::span<const Finding> findings(outcome.findings);
    for (std::size_t first = 0; first < findings.size();) {
        std::size_t end = first + 1;
        // Only neighbours join: kinds A, A, B, A give three runs, of two, one and one findings.
        while (end < findings.size() && findings[end].kind == findings[first].kind)
            ++end;
        runs.push_back(FindingRun{findings[first].kind, findings.subspan(first, end - first)});
        first = end;
    }
    return runs;
}

}  // namespace tallovar

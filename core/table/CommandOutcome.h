#pragma once
// What a command reports beside the table it changed: the refusal (when it
// changed nothing), its counts by name, its findings and the one summary text
// that the window and the batch program both show. Adapters read the counts
// from here rather than from the message or from the table.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallovar {

struct Finding {
    // The title of the finding's kind ("Conflicts"): a text that lasts as
    // long as the program, so that a million findings do not copy it.
    std::string_view kind;
    std::string text;
    int resultRow = 0;  // the row of the result the finding concerns; 0 for none
};

struct NamedCount {
    std::string name;
    long long value = 0;
};

struct CommandOutcome {
    std::optional<std::string> refusal;
    std::vector<NamedCount> counts;
    std::vector<Finding> findings;
    std::string summary;

    // Sets the count of that name, adding it when it is new.
    void SetCount(std::string_view name, long long value);
    // The count of that name; 0 when the command did not set it.
    [[nodiscard]] long long Count(std::string_view name) const;
};

// The findings of one kind, which a command lists one after another.
struct FindingRun {
    std::string_view kind;
    std::span<const Finding> findings;
};
// The runs of findings of one kind, in order.
[[nodiscard]] std::vector<FindingRun> FindingsByKind(const CommandOutcome& outcome);

}  // namespace tallovar

#pragma once
// The collate for real BOM work, beside the plain one: a key of several
// columns, do-not-fit markers, already-grouped input, reference order and
// separator, board quantities, and a report of what looks wrong (conflicting
// cells, near-duplicate keys, duplicate references, ...).
//
// Its result has the plain collate's shape: each group's quantity in column
// 0, the other columns one to the right, the group's references joined in the
// reference column; so Copy and Save take it as they take the plain one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/collate/DoNotFit.h"
#include "core/io/import/ImportPlan.h"
#include "core/table/CellTable.h"

namespace tallovar {

enum class DoNotFitHandling { Drop, Keep };
// Whether a reference cell may hold several references ("C5, C6", "R1-R4"):
// Auto splits the cells when one of them holds several (a grouped list), so
// a list of single references reads as it always did.
enum class ReferenceSplit { Auto, Yes, No };
// Their words in the batch program's --split-refs and the settings file.
inline constexpr std::array kReferenceSplitWords{
    ChoiceWord<ReferenceSplit>{ReferenceSplit::Auto, "auto"},
    ChoiceWord<ReferenceSplit>{ReferenceSplit::Yes, "yes"},
    ChoiceWord<ReferenceSplit>{ReferenceSplit::No, "no"}};
enum class ReferenceOrder { Input, Natural };

struct CollateOptions {
    std::vector<int> keyColumns{4};  // compared trimmed and without ASCII case
    int refColumn = 0;
    DoNotFitRule doNotFit{.words = DefaultDoNotFitWords(), .columns = {}, .anyColumn = false};
    // Kept do-not-fit rows form groups of quantity 0 after the others.
    DoNotFitHandling doNotFitHandling = DoNotFitHandling::Drop;
    ReferenceSplit splitReferences = ReferenceSplit::Auto;  // "C5, C6", "R1-R4": several parts
    std::optional<int> quantityColumn{};                    // counts instead of the references
    ReferenceOrder referenceOrder = ReferenceOrder::Input;
    std::string referenceSeparator = " ";
    bool ranges = false;  // "R1 R2 R3" written "R1-R3"
    // An "Order Qty" column when either is set: quantity * boards + spares.
    std::optional<std::int64_t> boards{};
    std::optional<std::int64_t> sparesPercent{};  // rounded up per group
    std::optional<std::int64_t> sparesFixed{};    // per group
    bool showConflicts = false;                   // cells list every value, " | "-joined
    bool mergeNearDuplicates = false;
    // Rows whose references start with different letters ("C5", "L1") stay
    // in groups of their own even when their keys match (ReferenceClass).
    bool groupByReferenceClass = true;
};

// Limits that keep a typing slip from asking for absurd amounts of work.
inline constexpr int kMaxCollateColumn = 1'000'000;
inline constexpr std::int64_t kMaxQuantity = 1'000'000'000;

struct ConflictValue {
    std::string value;       // trimmed
    std::int64_t count = 0;  // the references of the rows that hold it
    // Those references in natural order. A group lists at most
    // ConflictListBudget of them over all its columns; later values give
    // their count alone, so that one wide row cannot fill the memory.
    std::vector<std::string> refs;
};

// A column whose cells differ among the rows of one group.
struct ConflictColumn {
    int column = 0;                     // in the table before the collate
    std::vector<ConflictValue> values;  // in the order they first came
};

// The columns whose cells differ among the rows of one group, each once.
struct Conflict {
    std::string key;    // the group's key cells, trimmed, joined by " | "
    int resultRow = 0;  // the group's row after the collate
    std::vector<ConflictColumn> columns;
};

// How many references the conflicts of a group of so many references list.
[[nodiscard]] constexpr std::int64_t ConflictListBudget(std::int64_t groupReferences) {
    return 1000 + 4 * groupReferences;
}

// Rows whose keys match but whose references start with different letters.
struct ReferenceClasses {
    std::string key;                   // as Conflict's
    std::vector<std::string> classes;  // "C", "L", ...; "" for none, in the order they came
};

// A quantity cell that was not used as it stands.
struct QuantityNote {
    enum class Kind {
        NotANumber,  // text, negative, too big: the references count instead
        Mismatch,    // a number that differs from the count of references
    };
    Kind kind = Kind::NotANumber;
    int row = 0;  // in the table before the collate
    std::string text;
    std::int64_t references = 0;
};

struct CollateReport {
    std::int64_t rowsIn = 0;            // data rows that are not blank throughout
    std::int64_t groups = 0;            // result rows, the header row not counted
    std::int64_t parts = 0;             // sum of the quantities of the groups kept
    std::vector<std::string> doNotFit;  // references, natural order
    std::vector<Conflict> conflicts;
    std::vector<std::vector<std::string>> nearDuplicateKeys;  // keys that look alike
    // For each of them, the result row of its first key's group (0 for none).
    std::vector<int> nearDuplicateRows;
    std::vector<std::string> duplicateReferences;  // natural order
    std::vector<int> rowsWithoutReference;         // rows before the collate
    std::vector<int> rowsWithoutKey;               // rows before the collate
    std::vector<int> rowsWithoutKeyOrReference;    // rows before the collate, left out
    std::vector<std::string> rangesNotExpanded;
    std::vector<QuantityNote> quantityNotes;
    // Split into one group a class when the option is on, merged otherwise.
    std::vector<ReferenceClasses> referenceClasses;
    bool splitByReferenceClass = true;
    // Auto found this many data rows whose reference cell holds several
    // references, and split them all; 0 when it found none or was not asked.
    std::int64_t groupedReferenceRows = 0;
    // For each row before the collate, the row of its group after it; 0 for
    // the rows left out (blank, do-not-fit dropped, the header row).
    std::vector<int> resultRowOf;
};

// Collates the table by the options. Options the table cannot satisfy (a
// column outside it, no key column, a negative count, a quantity column that
// is also the reference or a key column) leave everything as it was and
// return the message to show. LastCol becomes the last used column.
[[nodiscard]] std::optional<std::string> CollateWithOptions(CellTable& table,
                                                            const CollateOptions& options,
                                                            CollateReport& report);

}  // namespace tallovar

// The compare against a literal model: per reference, look the other side up
// by a plain scan, compare cell by cell, and count parts by brute force.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/compare/BomCompare.h"
#include "tests/support/TableState.h"

using namespace tallovar;
using Rows = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;

namespace {

// Values and the spellings of each: a list only ever holds these.
const std::vector<Strings> kValueSpellings = {
    {"100n", "0.1u", "100nF"}, {"4k7", "4.7k"}, {"10k"}, {"1u"}, {"LM358"}};
// Footprints and parts are drawn as whole entries, so two cells differ only when a different entry
// was chosen; the empty part counts as a possible draw.
const Strings kFootprints = {"0603", "0805", "SOIC-8"};
const Strings kParts = {"", "A1", "B2"};
// The empty mark is listed three times, so about three rows in five are fitted. The two marks use
// different case, so the fit column must be read without regard to case.
const Strings kFits = {"", "", "", "DNP", "dnf"};

// ASCII only: anything outside A to Z, such as digits and '-', passes through unchanged, so
// "SOIC-8" becomes "soic-8".
std::string Lower(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

// Strips blanks only, not tabs, and an empty or all-blank text gives an empty string. For " 0603
// ", first is 1 and the last non-blank is at 4, so the length is 4 - 1 + 1 = 4.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The value's class of spellings, or the text lowered when it is none of them.
std::string SpellingClass(const std::string& text) {
    // Matching ignores case, so "100NF" falls in class "#0" with "100n" and "0.1u", and "4k7" and
    // "4.7k" share "#1". Callers trim first, because a leading blank would miss every spelling.
    for (std::size_t v = 0; v < kValueSpellings.size(); ++v)
        for (const std::string& spelling : kValueSpellings[v])
            if (Lower(spelling) == Lower(text)) return "#" + std::to_string(v);
    return Lower(text);
}

// A reference cell and the references it stands for.
struct RefCell {
    std::string text;
    Strings refs;
};

// Builds one to three pieces, each R or C with a number from 1 to 25, joined by ", " or a blank.
// About one piece in six is a range of three written "R5-R7", always in capitals. About one single
// piece in eight writes its prefix in lower case, so "r5" and "R5" can name the same reference.
// Nothing keeps numbers apart, so a reference may repeat within a cell or across rows.
RefCell RandomRefCell(std::mt19937& random) {
    RefCell cell;
    const int pieces = 1 + static_cast<int>(random() % 3);
    for (int p = 0; p < pieces; ++p) {
        const std::string prefix = random() % 2 ? "R" : "C";
        const int number = 1 + static_cast<int>(random() % 25);
        if (!cell.text.empty()) cell.text += random() % 2 ? ", " : " ";
        if (random() % 6 == 0) {
            cell.text +=
                prefix + std::to_string(number) + "-" + prefix + std::to_string(number + 2);
            for (int n = number; n <= number + 2; ++n)
                cell.refs.push_back(prefix + std::to_string(n));
        } else {
            const std::string written = random() % 8 == 0 ? Lower(prefix) : prefix;
            cell.text += written + std::to_string(number);
            cell.refs.push_back(written + std::to_string(number));
        }
    }
    return cell;
}

// Always five cells in the header's order: reference, value, footprint, part and fit. About one
// value in five gets a leading blank, which the compare must ignore.
std::vector<std::string> RandomRow(std::mt19937& random, const std::string& refs) {
    const Strings& value = kValueSpellings[random() % kValueSpellings.size()];
    std::string spelt = value[random() % value.size()];
    if (random() % 5 == 0) spelt = " " + spelt;
    return {refs, spelt, kFootprints[random() % kFootprints.size()],
            kParts[random() % kParts.size()], kFits[random() % kFits.size()]};
}

struct Side {
    Rows rows;
    std::vector<Strings> refs;  // by row
};

// One to twelve rows. refs[r] lists the references that row r stands for, as written.
Side RandomSide(std::mt19937& random) {
    Side side;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int r = 0; r < count; ++r) {
        RefCell cell = RandomRefCell(random);
        side.rows.push_back(RandomRow(random, cell.text));
        side.refs.push_back(cell.refs);
    }
    return side;
}

// The second side: the first one's rows, some changed, dropped, added, moved.
Side Revise(std::mt19937& random, const Side& first) {
    Side side;
    for (std::size_t r = 0; r < first.rows.size(); ++r) {
        // Each row has one chance in eight to be dropped, one to be redrawn with its reference
        // text kept, one to get a new fit and one to get a new part. In the other four cases out
        // of eight the row stays as it was, and a redrawn cell may still come out the same.
        const int fate = static_cast<int>(random() % 8);
        if (fate == 0) continue;  // removed
        std::vector<std::string> row = first.rows[r];
        if (fate == 1) row = RandomRow(random, row[0]);
        if (fate == 2) row[4] = kFits[random() % kFits.size()];
        if (fate == 3) row[3] = kParts[random() % kParts.size()];
        side.rows.push_back(row);
        side.refs.push_back(first.refs[r]);
    }
    // Zero to two new rows with fresh references, which may collide with references already
    // present.
    for (int extra = static_cast<int>(random() % 3); extra > 0; --extra) {
        RefCell cell = RandomRefCell(random);
        side.rows.push_back(RandomRow(random, cell.text));
        side.refs.push_back(cell.refs);
    }
    // After the shuffle only the rows are read. refs is left empty, and Model derives each side's
    // references again from the cell text through ModelRefs.
    std::shuffle(side.rows.begin(), side.rows.end(), random);  // refs follow below
    side.refs.clear();
    return side;
}

// The references of a cell as the generator writes them: pieces between
// blanks and commas, "X5-X7" written out.
Strings ModelRefs(const std::string& cell) {
    Strings refs;
    std::string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        // A piece with a dash is a range. The prefix is its first letter, the first number runs
        // from the second letter up to the dash, and the last number skips the dash and the
        // repeated prefix. For "C12-C14", dash is 3, so first is stoi("12") and last is
        // stoi("14"), giving C12, C13 and C14.
        const std::size_t dash = piece.find('-');
        if (dash == std::string::npos) {
            refs.push_back(piece);
        } else {
            const std::string prefix = piece.substr(0, 1);
            const int first = std::stoi(piece.substr(1, dash - 1));
            const int last = std::stoi(piece.substr(dash + 2));
            for (int n = first; n <= last; ++n)
                refs.push_back(prefix + std::to_string(n));
        }
        piece.clear();
    };
    // Blanks and commas both end a piece, so ", " leaves an empty piece, which flush skips.
    for (const char ch : cell) {
        if (ch == ' ' || ch == ',')
            flush();
        else
            piece += ch;
    }
    flush();
    return refs;
}

bool Fitted(const std::vector<std::string>& row) {
    // The mark is trimmed and lowered, so "DNP", "dnf" and " Dnp " all mean not fitted. Every
    // other mark, the empty one included, means fitted.
    const std::string fit = Lower(Trimmed(row[4]));
    return fit != "dnp" && fit != "dnf";
}

// The shape that both the model and the report are reduced to: change lines, part lines and the
// count of references with nothing to report.
struct ModelResult {
    Strings changes;
    Strings parts;
    std::int64_t unchanged = 0;
};

// The literal model: every look-up a scan.
ModelResult Model(const Rows& before, const Rows& after) {
    // (folded reference, row, as written) of each side, first copy only.
    struct Entry {
        std::string folded;
        int row;
        std::string written;
    };
    // Only the first copy of a folded reference counts, whichever row holds it. A later "r3" after
    // "R3" adds nothing, so its row is never compared for that reference.
    auto entries = [](const Rows& rows) {
        std::vector<Entry> out;
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (const std::string& ref : ModelRefs(rows[r][0])) {
                const std::string folded = Lower(ref);
                if (std::none_of(out.begin(), out.end(),
                                 [&](const Entry& e) { return e.folded == folded; }))
                    out.push_back(Entry{folded, static_cast<int>(r), ref});
            }
        return out;
    };
    const std::vector<Entry> b = entries(before);
    const std::vector<Entry> a = entries(after);
    // A linear scan. The pointer points into list and stays valid because b and a are not changed
    // after this.
    auto find = [](const std::vector<Entry>& list, const std::string& folded) -> const Entry* {
        for (const Entry& e : list)
            if (e.folded == folded) return &e;
        return nullptr;
    };
    // The part key is the value's spelling class plus the lowered footprint, so "100n" with "0603"
    // and " 0.1u" with "0603" both give "#0|0603". The part column is not in the key.
    auto keyOf = [](const std::vector<std::string>& row) {
        return SpellingClass(Trimmed(row[1])) + "|" + Lower(Trimmed(row[2]));
    };
    ModelResult result;
    std::vector<std::string> keyOrder;
    std::map<std::string, std::string> keyText;
    std::map<std::string, std::int64_t> qtyBefore, qtyAfter;
    std::map<std::string, Strings> addedRefs, removedRefs;
    // Keeps keys in the order first seen, along with the display text of that first row. The text
    // is trimmed but keeps the row's own spelling, as in "100n | 0603".
    auto noteKey = [&](const std::vector<std::string>& row) {
        const std::string key = keyOf(row);
        if (!keyText.count(key)) {
            keyOrder.push_back(key);
            keyText[key] = Trimmed(row[1]) + " | " + Trimmed(row[2]);
        }
        return key;
    };
    // Keys are noted over the before rows and then the after rows, only for fitted rows that name
    // a reference. This is the order in which part lines must come.
    for (const Rows* rows : {&before, &after})
        for (const auto& row : *rows)
            if (Fitted(row) && !ModelRefs(row[0]).empty()) noteKey(row);
    // Every reference appears once: the before side's in their order, then those that only the
    // after side has.
    std::vector<Entry> all = b;
    for (const Entry& e : a)
        if (!find(b, e.folded)) all.push_back(e);
    // Trace: C2 sits in a fitted 100n row before and a fitted 1u row after, giving kb "#0|0603"
    // and ka "#3|0603". Each quantity gains one, and since the keys differ, C2 is listed as
    // removed from the first and added to the second. A reference that is unfitted or missing on a
    // side gets an empty key there and is counted on neither.
    for (const Entry& e : all) {
        const Entry* eb = find(b, e.folded);
        const Entry* ea = find(a, e.folded);
        // The after side's spelling wins, so "r5" before and "R5" after is written "R5".
        const std::string written = ea ? ea->written : eb->written;
        const bool fitB = eb && Fitted(before[static_cast<std::size_t>(eb->row)]);
        const bool fitA = ea && Fitted(after[static_cast<std::size_t>(ea->row)]);
        const std::string kb = fitB ? keyOf(before[static_cast<std::size_t>(eb->row)]) : "";
        const std::string ka = fitA ? keyOf(after[static_cast<std::size_t>(ea->row)]) : "";
        if (!kb.empty()) ++qtyBefore[kb];
        if (!ka.empty()) ++qtyAfter[ka];
        if (kb != ka) {
            if (!kb.empty()) removedRefs[kb].push_back(written);
            if (!ka.empty()) addedRefs[ka].push_back(written);
        }
        // A reference found on one side only gets no cell comparison.
        if (!eb || !ea) {
            result.changes.push_back(std::string(eb ? "removed " : "added ") + written);
            continue;
        }
        const auto& rowB = before[static_cast<std::size_t>(eb->row)];
        const auto& rowA = after[static_cast<std::size_t>(ea->row)];
        std::string cells;
        bool real = false;
        // Value, footprint and part are compared trimmed and without regard to case. The fit
        // column is never a cell change; it shows only through fitB and fitA.
        for (const int col : {1, 2, 3}) {
            const std::string x = Trimmed(rowB[static_cast<std::size_t>(col)]);
            const std::string y = Trimmed(rowA[static_cast<std::size_t>(col)]);
            if (Lower(x) == Lower(y)) continue;
            // A value change within one spelling class, such as "100n" to "0.1u", is marked "~"
            // and does not by itself make the change real.
            const bool spelling = col == 1 && SpellingClass(x) == SpellingClass(y);
            real = real || !spelling;
            cells += " " + std::to_string(col) + ":" + x + ">" + y + (spelling ? "~" : "");
        }
        // With the same fitness and no differing cells, the reference counts as unchanged, even if
        // its cells differ in case or blanks.
        if (fitB == fitA && cells.empty()) {
            ++result.unchanged;
            continue;
        }
        std::string kind = real ? "changed" : "spelling only";
        // A fitness change names the kind even when cells differ too, and their cell texts still
        // follow.
        if (fitB != fitA) kind = fitA ? "fitted again" : "not fitted";
        result.changes.push_back(kind + " " + written + cells);
    }
    // A key is reported when its count moves or when any reference entered or left it, so a key
    // keeping its count with one reference in and one out still gets a line. Added and removed are
    // sorted so that the order in which references were met does not matter.
    for (const std::string& key : keyOrder) {
        if (qtyBefore[key] == qtyAfter[key] && addedRefs[key].empty() && removedRefs[key].empty())
            continue;
        std::string text = keyText[key] + ": " + std::to_string(qtyBefore[key]) + "->" +
                           std::to_string(qtyAfter[key]);
        Strings added = addedRefs[key], removed = removedRefs[key];
        std::sort(added.begin(), added.end());
        std::sort(removed.begin(), removed.end());
        for (const std::string& ref : added)
            text += " +" + ref;
        for (const std::string& ref : removed)
            text += " -" + ref;
        result.parts.push_back(text);
    }
    return result;
}

// Writes the report in the model's shapes: the kind's display name, then each cell as
// "column:before>after", with "~" marking a spelling-only cell.
ModelResult Actual(const CompareReport& report) {
    ModelResult result;
    for (const ReferenceChange& change : report.changes) {
        std::string text = std::string(ChangeKindName(change.kind)) + " " + change.ref;
        for (const CellChange& cell : change.cells) {
            text += ' ';
            text += std::to_string(cell.column);
            text += ':';
            text += cell.before;
            text += '>';
            text += cell.after;
            if (cell.spellingOnly) text += '~';
        }
        result.changes.push_back(text);
    }
    for (const QuantityChange& part : report.quantities) {
        std::string text =
            part.key + ": " + std::to_string(part.before) + "->" + std::to_string(part.after);
        Strings added = part.addedRefs, removed = part.removedRefs;
        std::sort(added.begin(), added.end());
        std::sort(removed.begin(), removed.end());
        for (const std::string& ref : added)
            text += " +" + ref;
        for (const std::string& ref : removed)
            text += " -" + ref;
        result.parts.push_back(text);
    }
    result.unchanged = report.unchanged;
    return result;
}

CellTable TableOf(const Rows& rows) {
    // The header row goes on top. The table gets six columns, one more than the generated rows
    // use.
    Rows all{{"Ref", "Value", "Footprint", "MPN", "Fit"}};
    all.insert(all.end(), rows.begin(), rows.end());
    CellTable table = tallovar::testing::TableWithRows(6, all);
    table.SetFirstRowIsHeader(true);
    return table;
}

TEST(BomCompareDifferential, AgreesWithTheLiteralModelOnRandomPairs) {
    // A fixed seed keeps every round repeatable, so a failing round number can be run again.
    std::mt19937 random(20261215);
    CompareOptions options;
    options.refColumn = 0;
    options.keyColumns = {1, 2};
    options.doNotFit.columns = {4};
    std::map<ChangeKind, int> seen;  // the rounds cover every kind
    for (int round = 0; round < 3000; ++round) {
        const Side first = RandomSide(random);
        const Side second = Revise(random, first);
        CompareReport report;
        ASSERT_EQ(CompareTables(TableOf(first.rows), TableOf(second.rows), options, report),
                  std::nullopt);
        ModelResult expected = Model(first.rows, second.rows);
        ModelResult actual = Actual(report);
        // Change lines are compared as sorted lists because the model's order is not the report's.
        // Part lines are compared unsorted, so the report must list parts in first-seen key order.
        std::sort(expected.changes.begin(), expected.changes.end());
        std::sort(actual.changes.begin(), actual.changes.end());
        ASSERT_EQ(actual.changes, expected.changes) << "round " << round;
        ASSERT_EQ(actual.parts, expected.parts) << "round " << round;
        ASSERT_EQ(actual.unchanged, expected.unchanged) << "round " << round;
        for (const ReferenceChange& change : report.changes)
            ++seen[change.kind];
    }
    // Six is the number of kind names the model writes.
    EXPECT_EQ(seen.size(), 6u);
}

}  // namespace

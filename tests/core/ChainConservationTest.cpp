// Chains of commands as a BOM job strings them together (load, collate or
// the collate with options, placement files, the position import, then Save
// and the CSV export): whatever the order, every cell of the list that no
// command drops on purpose (do-not-fit rows, and the rows a group merges,
// whose cells are the same as its first row's) is still in the saved .tab
// and in the saved CSV. Each command alone keeps its cells; this catches the
// seams between them, such as an export or a new column block that reads the
// used width differently from the command before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/collate/Collate.h"
#include "core/collate/OptionsCollate.h"
#include "core/io/CsvWriter.h"
#include "core/io/PasteImport.h"
#include "core/io/TabFile.h"
#include "core/io/import/DelimitedImport.h"
#include "core/placement/ModulePositions.h"
#include "core/placement/PlacementFile.h"
#include "core/placement/PlacementImport.h"
#include "tests/support/CsvRecords.h"

namespace tallovar {
namespace {

// Columns of the generated list.
constexpr int kRef = 0;
constexpr int kValue = 1;
constexpr int kFit = 4;

struct Part {
    std::string ref, value, footprint, mpn;
    bool doNotFit = false;
};

// A consistent parts list: a value decides its footprint and part number, so
// that the rows a group merges hold the same cells.
std::vector<Part> GenerateParts(std::mt19937& random) {
    static const char* const kClasses[] = {"R", "C", "L", "U", "D"};
    std::vector<Part> parts;
    const int count = std::uniform_int_distribution<int>(2, 30)(random);
    for (int i = 0; i < count; ++i) {
        const std::string cls = kClasses[random() % 5];
        const int valueId = static_cast<int>(random() % 6);
        Part part;
        part.ref = cls + std::to_string(i + 1);
        part.value = cls + "val" + std::to_string(valueId) + "µ";
        part.footprint = "FP" + cls + std::to_string(valueId);
        part.mpn = "MPN-" + cls + "-" + std::to_string(valueId * 7);
        part.doNotFit = random() % 8 == 0;
        parts.push_back(part);
    }
    return parts;
}

std::string ListText(const std::vector<Part>& parts, char separator, bool header) {
    std::string text;
    const auto line = [&](std::initializer_list<std::string> cells) {
        bool first = true;
        for (const std::string& cell : cells) {
            if (!first) text += separator;
            text += cell;
            first = false;
        }
        text += "\r\n";
    };
    if (header) line({"Ref", "Value", "Footprint", "MPN", "Fit"});
    for (const Part& part : parts)
        line({part.ref, part.value, part.footprint, part.mpn, part.doNotFit ? "DNP" : ""});
    return text;
}

// A placement file for some of the references, on one side of the board.
std::string PlacementText(const std::vector<Part>& parts, std::mt19937& random, bool bottom) {
    std::string text = "Designator,Mid X,Mid Y,Rotation,Layer\r\n";
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (random() % 2 == 0 && (i % 2 == 1) == bottom)
            text += parts[i].ref + "," + std::to_string(i) + "mm," + std::to_string(2 * i) +
                    "mm,90," + (bottom ? "Bottom" : "Top") + "\r\n";
    return text;
}

std::string PositionLines(const std::vector<Part>& parts) {
    std::string text = "# Ref Val Package PosX PosY Rot Side\n";
    for (std::size_t i = 0; i < parts.size(); i += 3)
        text += parts[i].ref + "  v  p  " + std::to_string(i) + ".5  1.0  0  top\n";
    return text + "## End\n";
}

// Every cell of the text as fields and, for joined reference lists, as the
// pieces between spaces and commas.
std::set<std::string> Tokens(const std::string& text, char separator) {
    std::set<std::string> tokens;
    for (const auto& record : testing::CsvRecords(text, separator, separator == ','))
        for (const std::string& field : record) {
            tokens.insert(field);
            std::string piece;
            for (const char ch : field + ' ') {
                if (ch == ' ' || ch == ',') {
                    if (!piece.empty()) tokens.insert(piece);
                    piece.clear();
                } else {
                    piece += ch;
                }
            }
        }
    return tokens;
}

struct Chain {
    std::vector<std::string> steps;  // for the failure message
    bool collated = false;
};

// Runs a random chain on table, which holds the list with the reference in
// column 0; returns what it did.
Chain RunChain(CellTable& table, const std::vector<Part>& parts, std::mt19937& random) {
    Chain chain;
    int refCol = kRef;
    const int length = std::uniform_int_distribution<int>(1, 5)(random);
    for (int i = 0; i < length; ++i) {
        switch (random() % 4) {
            case 0:
                if (chain.collated) break;
                chain.collated = true;
                if (random() % 2 == 0) {
                    chain.steps.push_back("collate");
                    const ColumnOptions options{.CompRefIndex = kRef,
                                                .SortIndex = kValue,
                                                .DoSkip = true,
                                                .SkipIndex = kFit,
                                                .Criteria = "DNP"};
                    (void)Collate(table, options);
                } else {
                    CollateOptions options;
                    options.keyColumns = {kValue, kValue + 1};
                    options.refColumn = kRef;
                    options.doNotFit = DoNotFitRule{.words = {"DNP"}, .columns = {kFit}};
                    options.referenceOrder =
                        random() % 2 ? ReferenceOrder::Natural : ReferenceOrder::Input;
                    if (random() % 2) options.referenceSeparator = ", ";
                    if (random() % 2) options.boards = 10;
                    if (random() % 2) options.sparesPercent = 5;
                    chain.steps.push_back("bom");
                    CollateReport report;
                    (void)CollateWithOptions(table, options, report);
                }
                refCol = kRef + 1;
                break;
            case 1: {
                const bool bottom = random() % 2;
                chain.steps.push_back(bottom ? "placement bottom" : "placement top");
                PlacementImportReport report;
                ImportPlacement(table,
                                ReadPlacementText(PlacementText(parts, random, bottom), "b.csv"),
                                refCol, PlacementUnits::Millimetres, report);
                break;
            }
            case 2: {
                chain.steps.push_back("position import");
                std::vector<std::string> lines;
                const std::string text = PositionLines(parts);
                std::size_t start = 0;
                for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
                     start = end + 1)
                    lines.push_back(text.substr(start, end - start));
                const ColumnOptions options{.CompRefIndex = refCol};
                (void)ImportModulePositions(table, RecordLines(lines), options);
                break;
            }
            default:
                chain.steps.push_back("header flag");
                table.SetFirstRowIsHeader(!table.FirstRowIsHeader());
                break;
        }
    }
    return chain;
}

std::string Joined(const std::vector<std::string>& steps) {
    std::string out;
    for (const std::string& step : steps)
        out += (out.empty() ? "" : " > ") + step;
    return out;
}

TEST(ChainConservation, EveryCellNoCommandDropsReachesTheTabFileAndTheCsv) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const std::vector<Part> parts = GenerateParts(random);
        CellTable table;
        ClearGrid(table);
        std::string start;
        switch (random() % 3) {
            case 0:
                start = "paste";
                (void)PasteImport(table, ListText(parts, '\t', false), kValue, false, 0);
                break;
            case 1: {
                start = "import csv";
                DelimitedTextSummary summary;
                const DelimitedTextOptions options{.header = HeaderChoice::Yes};
                (void)ImportDelimitedText(table, ListText(parts, ',', true), options, summary);
                break;
            }
            default: {
                start = "import tab";
                DelimitedTextSummary summary;
                const DelimitedTextOptions options{.header = HeaderChoice::No};
                (void)ImportDelimitedText(table, ListText(parts, '\t', false), options, summary);
                break;
            }
        }
        Chain chain = RunChain(table, parts, random);
        chain.steps.insert(chain.steps.begin(), start);

        std::string tab;
        WriteTabText(table, [&](std::string_view block) { tab += block; });
        std::string csv;
        WriteCsvText(table, CsvSeparator::Comma, [&](std::string_view block) { csv += block; });
        const std::set<std::string> inTab = Tokens(tab, '\t');
        const std::set<std::string> inCsv = Tokens(csv, ',');
        for (const Part& part : parts) {
            if (part.doNotFit && chain.collated) continue;
            for (const std::string& cell : {part.ref, part.value, part.footprint, part.mpn}) {
                EXPECT_TRUE(inTab.contains(cell))
                    << "seed " << seed << ": " << cell << " lost from the .tab after "
                    << Joined(chain.steps);
                EXPECT_TRUE(inCsv.contains(cell))
                    << "seed " << seed << ": " << cell << " lost from the CSV after "
                    << Joined(chain.steps);
            }
        }
    }
}

}  // namespace
}  // namespace tallovar

#include "core/placement/PlacementFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>
#include <system_error>

#include "core/io/FileIO.h"
#include "core/text/AlignedColumns.h"
#include "core/text/DelimitedRecordReader.h"
#include "core/text/Text.h"
#include "core/text/TextDecoding.h"

namespace tallovar {

namespace {

// The header of a placement file comes within its first lines; a text
// without one in as many lines is something else.
constexpr std::size_t kHeaderSearchLines = 64;

[[nodiscard]] bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

[[nodiscard]] bool IsAsciiAlnum(char ch) {
    return IsDigit(ch) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// Lower-case letters and digits only: "Center-X" -> "centerx".
[[nodiscard]] std::string NameKey(std::string_view text) {
    std::string key;
    for (const char ch : text)
        if (IsAsciiAlnum(ch)) key.push_back(AsciiLower(ch));
    return key;
}

// The unit a comment or preamble line declares ("## Unit = inches, Angle =
// deg.", "Units used: mil"), if any.
[[nodiscard]] std::optional<LengthUnit> DeclaredUnit(std::string_view line) {
    const std::string lower = AsciiLowerCopy(line);
    const std::size_t at = lower.find("unit");
    if (at == std::string::npos) return std::nullopt;
    std::size_t pos = lower.find_first_of("=:", at);
    if (pos == std::string::npos) return std::nullopt;
    ++pos;
    while (pos < lower.size() && IsBlankChar(lower[pos]))
        ++pos;
    std::size_t end = pos;
    while (end < lower.size() && (lower[end] >= 'a' && lower[end] <= 'z'))
        ++end;
    return LengthUnitFromWord(std::string_view(lower).substr(pos, end - pos));
}

[[nodiscard]] std::string_view Unquote(std::string_view text) {
    text = Trim(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = Trim(text.substr(1, text.size() - 2));
    return text;
}

// Which field holds what, once a header has been read.
struct ColumnMap {
    static constexpr std::size_t kNone = SIZE_MAX;
    std::array<std::size_t, 6> at{kNone, kNone, kNone, kNone, kNone, kNone};
    std::array<int, 6> rank{};
    LengthUnit xUnit = LengthUnit::Millimetre;
    LengthUnit yUnit = LengthUnit::Millimetre;
    bool xDeclared = false;  // the file names the unit of the column
    bool yDeclared = false;

    [[nodiscard]] std::size_t operator[](PlacementColumn column) const {
        return at[static_cast<std::size_t>(column)];
    }
    [[nodiscard]] bool Usable() const {
        return (*this)[PlacementColumn::Reference] != kNone &&
               (*this)[PlacementColumn::X] != kNone && (*this)[PlacementColumn::Y] != kNone;
    }
    // Takes names in order; the best-ranked name of each kind wins, the first
    // among equals.
    void Add(std::size_t index, const ColumnName& name, LengthUnit fallback,
             bool fallbackDeclared) {
        if (name.column == PlacementColumn::None) return;
        const auto kind = static_cast<std::size_t>(name.column);
        if (at[kind] != kNone && rank[kind] <= name.rank) return;
        at[kind] = index;
        rank[kind] = name.rank;
        const LengthUnit unit = name.hasUnit ? name.unit : fallback;
        const bool declared = name.hasUnit || fallbackDeclared;
        if (name.column == PlacementColumn::X) {
            xUnit = unit;
            xDeclared = declared;
        }
        if (name.column == PlacementColumn::Y) {
            yUnit = unit;
            yDeclared = declared;
        }
    }
    // Every number read with these columns takes the unit given.
    void SetUnit(LengthUnit unit, bool declared) {
        xUnit = yUnit = unit;
        xDeclared = yDeclared = declared;
    }
};

[[nodiscard]] std::string_view FieldAt(const std::vector<std::string_view>& fields,
                                       std::size_t index) {
    return index < fields.size() ? fields[index] : std::string_view{};
}

// Adds the record the fields make to the file's; a line whose reference is
// empty or whose X or Y is no number is counted as left out instead.
void AddRecord(const std::vector<std::string_view>& fields, const ColumnMap& map,
               PlacementFile& file) {
    PlacementRecord record;
    const std::string_view reference = Unquote(FieldAt(fields, map[PlacementColumn::Reference]));
    if (reference.empty() ||
        !ParseCoordinate(Unquote(FieldAt(fields, map[PlacementColumn::X])), map.xUnit, record.x) ||
        !ParseCoordinate(Unquote(FieldAt(fields, map[PlacementColumn::Y])), map.yUnit, record.y)) {
        ++file.linesLeftOut;
        return;
    }
    // A number without a unit of its own in a column whose unit the file
    // never names: the unit is assumed.
    if ((!record.x.ownUnit && !map.xDeclared) || (!record.y.ownUnit && !map.yDeclared))
        file.unitAssumed = true;
    record.reference = std::string(reference);
    record.rotation = std::string(Unquote(FieldAt(fields, map[PlacementColumn::Rotation])));
    record.side = NormaliseSide(Unquote(FieldAt(fields, map[PlacementColumn::Side])));
    file.records.push_back(std::move(record));
}

// ---- ASCII position files --------------------------------------------------

[[nodiscard]] bool ReadAsciiPositions(const std::vector<std::string_view>& lines,
                                      PlacementFile& file) {
    file.format = PlacementFormat::AsciiPositions;
    bool recognised = false;
    bool declared = false;
    for (const std::string_view line : lines) {
        if (line.empty() || line.front() != '#') continue;
        if (const auto unit = DeclaredUnit(line)) {
            file.unit = *unit;
            recognised = true;
            declared = true;
        }
        const std::string lower = AsciiLowerCopy(line);
        if (lower.find("position") != std::string::npos) recognised = true;
    }
    // Reference first, X, Y, rotation and side the last four: values and
    // footprints holding blanks do not shift them.
    std::vector<AlignedWord> tokens;
    std::vector<std::string_view> fields(5);
    ColumnMap map;
    map.at = {ColumnMap::kNone, 0, 1, 2, 3, 4};
    map.SetUnit(file.unit, declared);
    for (const std::string_view line : lines) {
        if (IsBlank(line) || Trim(line).front() == '#') continue;
        SplitWords(line, tokens);
        if (tokens.size() < 5) {
            ++file.linesLeftOut;
            continue;
        }
        const std::size_t n = tokens.size();
        fields = {tokens[0].text, tokens[n - 4].text, tokens[n - 3].text, tokens[n - 2].text,
                  tokens[n - 1].text};
        AddRecord(fields, map, file);
    }
    return recognised || !file.records.empty();
}

// ---- Delimited files -------------------------------------------------------

[[nodiscard]] bool ReadDelimited(std::string_view text, PlacementFile& file) {
    const char separator = DetectSeparator(text);
    DelimitedRecordReader reader(text, separator);
    std::vector<std::string_view> fields;
    ColumnMap map;
    std::size_t searched = 0;
    while (!map.Usable()) {
        if (searched++ >= kHeaderSearchLines || !reader.Next(fields)) return false;
        if (CountFieldsTrimmed(fields) < 3) continue;  // reference, X and Y at least
        map = ColumnMap{};
        for (std::size_t i = 0; i < fields.size(); ++i)
            map.Add(i, ClassifyColumnName(fields[i]), LengthUnit::Millimetre, false);
    }
    file.format = PlacementFormat::Delimited;
    file.unit = map.xUnit;
    while (reader.Next(fields)) {
        if (CountFieldsTrimmed(fields) == 0) continue;
        AddRecord(fields, map, file);
    }
    return true;
}

// ---- Space-aligned reports -------------------------------------------------

// A header line's columns: its words, two joined where together they make a
// name ("Mid X") or where the second is a bare X or Y that qualifies the first
// ("Pad X" is no X column).
[[nodiscard]] ColumnMap ReadAlignedHeader(std::string_view line,
                                          const std::vector<AlignedWord>& tokens,
                                          LengthUnit fallback, bool fallbackDeclared,
                                          std::vector<AlignedColumn>& columns) {
    columns.clear();
    ColumnMap map;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::size_t begin = tokens[i].begin;
        std::size_t end = tokens[i].end;
        ColumnName name = ClassifyColumnName(tokens[i].text);
        if (i + 1 < tokens.size()) {
            const ColumnName joined =
                ClassifyColumnName(line.substr(begin, tokens[i + 1].end - begin));
            const std::string next = NameKey(tokens[i + 1].text);
            if (joined.column != PlacementColumn::None ||
                (name.column == PlacementColumn::None && (next == "x" || next == "y"))) {
                name = joined;
                end = tokens[i + 1].end;
                ++i;
            }
        }
        map.Add(columns.size(), name, fallback, fallbackDeclared);
        columns.push_back({begin, end});
    }
    return map;
}

[[nodiscard]] bool ReadSpaceAligned(const std::vector<std::string_view>& lines,
                                    PlacementFile& file) {
    std::vector<AlignedWord> tokens;
    std::vector<AlignedColumn> columns;
    ColumnMap map;
    LengthUnit fallback = LengthUnit::Millimetre;
    bool declared = false;
    std::size_t header = 0;
    std::size_t searched = 0;
    for (; header < lines.size(); ++header) {
        if (IsBlank(lines[header])) continue;
        if (searched++ >= kHeaderSearchLines) return false;
        if (const auto unit = DeclaredUnit(lines[header])) {
            fallback = *unit;
            declared = true;
        }
        SplitWords(lines[header], tokens);
        map = ReadAlignedHeader(lines[header], tokens, fallback, declared, columns);
        if (map.Usable()) break;
    }
    if (header == lines.size()) return false;
    file.format = PlacementFormat::SpaceAligned;
    file.unit = map.xUnit;

    // Only the header's reference, X, Y, rotation and side columns are read:
    // each gets a field of its own, so a line costs its words, however many
    // columns the header names.
    constexpr std::size_t kNone = ColumnMap::kNone;
    std::vector<std::size_t> fieldOf(columns.size(), kNone);
    ColumnMap fieldMap = map;
    std::vector<std::size_t> read;  // the columns read, by field
    for (std::size_t kind = 0; kind < map.at.size(); ++kind) {
        if (map.at[kind] == kNone) continue;
        fieldOf[map.at[kind]] = read.size();
        fieldMap.at[kind] = read.size();
        read.push_back(map.at[kind]);
    }
    std::vector<std::string> joined(read.size());
    std::vector<std::string_view> fields(read.size());
    for (std::size_t i = header + 1; i < lines.size(); ++i) {
        if (IsBlank(lines[i])) continue;
        SplitWords(lines[i], tokens);
        if (tokens.size() == columns.size()) {
            for (std::size_t f = 0; f < read.size(); ++f)
                fields[f] = tokens[read[f]].text;
        } else {
            for (std::string& cell : joined)
                cell.clear();
            for (const AlignedWord& token : tokens) {
                const std::size_t f = fieldOf[ColumnUnder(token, columns)];
                if (f == kNone) continue;
                if (!joined[f].empty()) joined[f].push_back(' ');
                joined[f] += token.text;
            }
            for (std::size_t f = 0; f < read.size(); ++f)
                fields[f] = joined[f];
        }
        AddRecord(fields, fieldMap, file);
    }
    return true;
}

// ---- Files without a header: EAGLE and Allegro -----------------------------

// The words of a line of a file without a header: its runs of non-blanks,
// or with bangs, the fields between them, trimmed (Allegro writes
// "R1 ! 1239.66 ! 4255.44 ! 270 ! m ! RES0603 !", an empty field for a part
// that is not mirrored).
void SplitRecordWords(std::string_view line, bool bangs, std::vector<AlignedWord>& tokens,
                      std::vector<std::string_view>& words) {
    words.clear();
    if (bangs && line.find('!') != std::string_view::npos) {
        std::size_t pos = 0;
        while (pos <= line.size()) {
            std::size_t end = line.find('!', pos);
            if (end == std::string_view::npos) end = line.size();
            words.push_back(Trim(line.substr(pos, end - pos)));
            pos = end + 1;
        }
        if (!words.empty() && words.back().empty()) words.pop_back();  // after the last bang
        return;
    }
    SplitWords(line, tokens);
    for (const AlignedWord& token : tokens)
        words.push_back(token.text);
}

// Reference, X, Y and rotation are the first four words of such a line, the
// three numbers without a unit; the value, package or symbol after them may
// hold blanks or be missing.
[[nodiscard]] bool IsHeaderlessRecord(const std::vector<std::string_view>& words) {
    if (words.size() < 4 || words[0].empty()) return false;
    Coordinate number;
    if (ParseCoordinate(words[0], LengthUnit::Millimetre, number)) return false;
    for (std::size_t i = 1; i < 4; ++i)
        if (!ParseCoordinate(words[i], LengthUnit::Millimetre, number) || number.ownUnit)
            return false;
    return true;
}

// Reads the lines of a headerless file from its first record on; sideOf
// gives the side of a line's words. Lines that are no record are left out;
// with bangs, '#' comment lines are passed over.
template <typename SideOf>
void ReadHeaderlessRecords(const std::vector<std::string_view>& lines, std::size_t first,
                           bool bangs, bool unitDeclared, PlacementFile& file, SideOf&& sideOf) {
    std::vector<AlignedWord> tokens;
    std::vector<std::string_view> words;
    ColumnMap map;
    map.at = {ColumnMap::kNone, 0, 1, 2, 3, 4};
    map.SetUnit(file.unit, unitDeclared);
    std::vector<std::string_view> fields(5);
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (IsBlank(lines[i]) || (bangs && Trim(lines[i]).front() == '#')) continue;
        SplitRecordWords(lines[i], bangs, tokens, words);
        if (!IsHeaderlessRecord(words)) {
            ++file.linesLeftOut;
            continue;
        }
        fields = {words[0], words[1], words[2], words[3], sideOf(words)};
        AddRecord(fields, map, file);
    }
}

// EAGLE's CAM pick-and-place files (PnP_board_front.txt) and the older
// mountsmd files (.mnt, .mnb): name, X, Y, rotation, value and package a line,
// separated by blanks or tabs, in millimetres, with no header; only the file's
// name tells the side. Its first line and most of the others must be records.
[[nodiscard]] bool ReadEagle(const std::vector<std::string_view>& lines, std::string_view name,
                             PlacementFile& file) {
    std::vector<AlignedWord> tokens;
    std::vector<std::string_view> words;
    std::size_t records = 0;
    std::size_t others = 0;
    for (const std::string_view line : lines) {
        if (IsBlank(line)) continue;
        SplitRecordWords(line, false, tokens, words);
        if (IsHeaderlessRecord(words)) {
            ++records;
        } else {
            if (records == 0) return false;
            ++others;
        }
    }
    if (records <= others) return false;
    file.format = PlacementFormat::Eagle;
    file.unit = LengthUnit::Millimetre;
    const std::string side = SideFromFileName(name);
    ReadHeaderlessRecords(lines, 0, false, false, file, [&](const std::vector<std::string_view>&) {
        return std::string_view(side);
    });
    return true;
}

// "UUNITS = MILS": the line that names an Allegro placement report's unit.
[[nodiscard]] std::optional<LengthUnit> AllegroUnits(std::string_view line) {
    const std::string lower = AsciiLowerCopy(Trim(line));
    if (!lower.starts_with("uunits")) return std::nullopt;
    const std::string_view rest = Trim(std::string_view(lower).substr(6));
    if (rest.empty() || rest.front() != '=') return std::nullopt;
    return LengthUnitFromWord(rest.substr(1));
}

// The unit line comes among an Allegro report's first lines, after its
// version line and before any record.
constexpr std::size_t kAllegroPreambleLines = 8;

// Allegro's placement report (place_txt): the unit line, then REFDES X Y ROT
// [m] SYM a line, separated by blanks or by bangs, m marking a mirrored part
// (on the bottom side); '#' lines are comments.
[[nodiscard]] bool ReadAllegro(const std::vector<std::string_view>& lines, PlacementFile& file) {
    std::optional<LengthUnit> unit;
    std::size_t at = 0;
    for (std::size_t seen = 0; at < lines.size() && seen < kAllegroPreambleLines; ++at) {
        if (IsBlank(lines[at])) continue;
        ++seen;
        unit = AllegroUnits(lines[at]);
        if (unit) break;
    }
    if (!unit) return false;
    file.format = PlacementFormat::Allegro;
    file.unit = *unit;
    ReadHeaderlessRecords(
        lines, at + 1, true, true, file, [](const std::vector<std::string_view>& words) {
            const bool mirrored = words.size() > 4 && AsciiLowerCopy(words[4]) == "m";
            return std::string_view(mirrored ? "bottom" : "top");
        });
    return true;
}

}  // namespace

const char* LengthUnitName(LengthUnit unit) {
    switch (unit) {
        case LengthUnit::Millimetre:
            return "mm";
        case LengthUnit::Inch:
            return "in";
        case LengthUnit::Mil:
            return "mil";
        case LengthUnit::Micrometre:
            return "um";
    }
    return "mm";
}

double Coordinate::Millimetres() const {
    switch (unit) {
        case LengthUnit::Millimetre:
            return value;
        case LengthUnit::Inch:
            return value * 25.4;
        case LengthUnit::Mil:
            return value * 0.0254;
        case LengthUnit::Micrometre:
            return value / 1000;
    }
    return value;
}

std::string NormaliseSide(std::string_view text) {
    text = Trim(text);
    const std::string key = NameKey(text);
    if (key == "top" || key == "t" || key == "toplayer" || key == "front" || key == "fcu")
        return "top";
    if (key == "bottom" || key == "b" || key == "bottomlayer" || key == "back" || key == "bcu" ||
        key == "bot")
        return "bottom";
    return std::string(text);
}

std::string SideFromFileName(std::string_view path) {
    if (const std::size_t slash = path.find_last_of("/\\"); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (const std::size_t dot = path.rfind('.'); dot != std::string_view::npos) {
        const std::string extension = AsciiLowerCopy(path.substr(dot + 1));
        if (extension == "mnt") return "top";
        if (extension == "mnb") return "bottom";
        path = path.substr(0, dot);
    }
    bool top = false;
    bool bottom = false;
    std::size_t pos = 0;
    while (pos < path.size()) {
        while (pos < path.size() && !IsAsciiAlnum(path[pos]))
            ++pos;
        std::size_t end = pos;
        while (end < path.size() && IsAsciiAlnum(path[end]))
            ++end;
        const std::string word = AsciiLowerCopy(path.substr(pos, end - pos));
        top = top || word == "top" || word == "front";
        bottom = bottom || word == "bottom" || word == "back" || word == "bot";
        pos = end;
    }
    if (top == bottom) return {};
    return top ? "top" : "bottom";
}

std::optional<LengthUnit> LengthUnitFromWord(std::string_view word) {
    const std::string key = AsciiLowerCopy(Trim(word));
    if (key == "mm" || key == "millimeters" || key == "millimetres") return LengthUnit::Millimetre;
    if (key == "in" || key == "inch" || key == "inches" || key == "\"") return LengthUnit::Inch;
    if (key == "mil" || key == "mils" || key == "thou") return LengthUnit::Mil;
    if (key == "um" || key == "micron" || key == "microns" || key == "micrometers" ||
        key == "micrometres")
        return LengthUnit::Micrometre;
    return std::nullopt;
}

bool ParseCoordinate(std::string_view text, LengthUnit fallback, Coordinate& out) {
    text = Trim(text);
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    std::size_t digits = 0;
    std::size_t point = std::string_view::npos;
    while (pos < text.size()) {
        if (IsDigit(text[pos])) {
            ++digits;
        } else if ((text[pos] == '.' || text[pos] == ',') && point == std::string_view::npos) {
            point = pos;
        } else {
            break;
        }
        ++pos;
    }
    if (digits == 0) return false;
    const std::string_view number = text.substr(0, pos);
    LengthUnit unit = fallback;
    const std::string_view rest = Trim(text.substr(pos));
    if (!rest.empty()) {
        const auto suffix = LengthUnitFromWord(rest);
        if (!suffix) return false;
        unit = *suffix;
    }
    std::string plain(number.front() == '+' ? number.substr(1) : number);
    if (point != std::string_view::npos) plain[point - (number.front() == '+' ? 1 : 0)] = '.';
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size()) return false;
    out.text = std::string(number);
    out.unit = unit;
    out.value = value;
    out.ownUnit = !rest.empty();
    return true;
}

ColumnName ClassifyColumnName(std::string_view header) {
    ColumnName name;
    header = Unquote(header);
    // A unit in brackets at the end: "Center-X(mm)", "X [mil]".
    if (!header.empty() && (header.back() == ')' || header.back() == ']')) {
        const char open = header.back() == ')' ? '(' : '[';
        if (const std::size_t at = header.rfind(open); at != std::string_view::npos) {
            if (const auto unit =
                    LengthUnitFromWord(header.substr(at + 1, header.size() - at - 2))) {
                name.hasUnit = true;
                name.unit = *unit;
                header = header.substr(0, at);
            }
        }
    }
    struct Known {
        const char* key;
        PlacementColumn column;
        int rank;
    };
    static constexpr std::array<Known, 20> kNames = {{
        {"ref", PlacementColumn::Reference, 0},
        {"reference", PlacementColumn::Reference, 1},
        {"designator", PlacementColumn::Reference, 2},
        {"refdes", PlacementColumn::Reference, 3},
        {"posx", PlacementColumn::X, 0},
        {"midx", PlacementColumn::X, 1},
        {"centerx", PlacementColumn::X, 2},
        {"x", PlacementColumn::X, 3},
        {"refx", PlacementColumn::X, 4},
        {"posy", PlacementColumn::Y, 0},
        {"midy", PlacementColumn::Y, 1},
        {"centery", PlacementColumn::Y, 2},
        {"y", PlacementColumn::Y, 3},
        {"refy", PlacementColumn::Y, 4},
        {"rot", PlacementColumn::Rotation, 0},
        {"rotation", PlacementColumn::Rotation, 1},
        {"angle", PlacementColumn::Rotation, 2},
        {"side", PlacementColumn::Side, 0},
        {"layer", PlacementColumn::Side, 1},
        {"tb", PlacementColumn::Side, 2},
    }};
    const std::string key = NameKey(header);
    for (const Known& known : kNames)
        if (key == known.key) {
            name.column = known.column;
            name.rank = known.rank;
        }
    return name;
}

std::string FormatPlacementNumber(double value) {
    std::array<char, 400> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%.4f", value);
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return "0";
    std::string text(buffer.data(), static_cast<std::size_t>(length));
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

PlacementFile ReadPlacementText(std::string bytes, const std::string& name,
                                const PlacementReadOptions& options) {
    const DecodedText decoded = DecodeText(std::move(bytes));
    const std::string_view text = decoded.text;
    PlacementFile file;
    // EAGLE writes a file of no bytes for a side without parts. Only line
    // breaks and blanks count as nothing: NULs and control bytes are binary.
    if (decoded.nulsReplaced == 0 && !decoded.endedAtNuls &&
        text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos) {
        file.format = PlacementFormat::Empty;
    } else {
        std::vector<std::string_view> lines;
        ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
        std::string_view first;
        for (const std::string_view line : lines)
            if (!IsBlank(line)) {
                first = Trim(line);
                break;
            }
        const bool found = ReadAllegro(lines, file) ||
                           (!first.empty() && first.front() == '#'
                                ? ReadAsciiPositions(lines, file)
                                : (ReadDelimited(text, file) || ReadSpaceAligned(lines, file) ||
                                   ReadEagle(lines, name, file)));
        if (!found) throw NotAPlacementFile("Not a placement file: " + name);
    }
    if (options.unit) {
        file.unit = *options.unit;
        file.unitChosen = true;
        for (PlacementRecord& record : file.records) {
            if (!record.x.ownUnit) record.x.unit = *options.unit;
            if (!record.y.ownUnit) record.y.unit = *options.unit;
        }
    }
    return file;
}

PlacementFile ReadPlacementFile(const std::string& path, const PlacementReadOptions& options) {
    return ReadPlacementText(ReadWholeFileBytes(path), path, options);
}

}  // namespace tallovar

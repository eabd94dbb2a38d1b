/*
 * Turns the bytes of an .xlsx workbook into the tab-delimited text of one of its sheets, and
 * refuses other file kinds with a message meant for the user. KindOfStart sorts bytes by their
 * opening signature, and RefuseBinary throws for the kinds that cannot be imported.
 * ReadWorkbookSheet opens the ZIP through Archive, finds the sheet list through xl/workbook.xml
 * and its relationships part, and picks one sheet. It then loads the shared strings and walks that
 * sheet's rows and cells into text. Every failure leaves through Refuse as an ENotAPartsList, so
 * callers need to catch only that one type.
 */
#include "core/io/Workbook.h"

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "core/text/Text.h"

namespace tallovar {

namespace {

// Excel's own limits: a sheet has at most this many rows and columns.
constexpr std::size_t kMostRows = 1048576;
// ColumnOf refuses any column past this one: "XFD" gives 24*676 + 6*26 + 4 = 16384, which is
// accepted as column 16383 from 0, while "XFE" gives 16385 and is refused.
constexpr std::size_t kMostColumns = 16384;

// Marked [[noreturn]], so callers such as ChosenSheet and RefuseBinary may end a path with it and
// need no return or break after it.
[[noreturn]] void Refuse(const std::string& why) {
    throw ENotAPartsList(why);
}

[[noreturn]] void Damaged(const std::string& what) {
    Refuse("The file is an Excel workbook that cannot be read: " + what);
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// ---- The ZIP -------------------------------------------------------------------

struct ZipCloser {
    // zip_discard frees the archive without writing anything back, which suits an archive opened
    // read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

class Archive {
  public:
    explicit Archive(std::string_view bytes) {
        zip_error_t error;
        zip_error_init(&error);
        // With freep 0 the source neither copies nor frees the bytes, so the caller's bytes must
        // outlive this Archive.
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source == nullptr) Refuse("The file is a damaged ZIP archive, not a parts list");
        zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        zip_error_fini(&error);
        if (archive == nullptr) {
            // Only a successful zip_open_from_source takes over the source, so after a failure the
            // source is still ours to free.
            zip_source_free(source);
            Refuse("The file is a damaged ZIP archive, not a parts list");
        }
        archive_.reset(archive);
    }

    [[nodiscard]] bool Has(const std::string& name) const {
        return zip_name_locate(archive_.get(), name.c_str(), 0) >= 0;
    }

    // The part's bytes uncompressed, at most kMostPartBytes of them, read
    // against its real length rather than the one its header claims.
    [[nodiscard]] std::optional<std::string> Read(const std::string& name) {
        // A missing part gives nothing rather than an error; callers decide whether its absence is
        // damage.
        const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
        if (index < 0) return std::nullopt;
        std::unique_ptr<zip_file_t, ZipFileCloser> file(
            zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
        if (!file) Damaged(name + " cannot be opened");
        std::string bytes;
        char block[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(file.get(), block, sizeof block);
            if (got < 0) Damaged(name + " is damaged");
            if (got == 0) break;
            // read_ adds up the bytes of every part read through this Archive, ZipKind's mimetype
            // included, so the total limit spans the whole workbook.
            read_ += static_cast<std::size_t>(got);
            // Checked before appending, so a part never grows past the limit, whatever size its
            // header claims.
            if (bytes.size() + static_cast<std::size_t>(got) > kMostPartBytes ||
                read_ > kMostTextBytes)
                Refuse("The file is an Excel workbook larger than " +
                       std::to_string(kMostPartBytes >> 20) +
                       " MiB once unpacked: too large to import");
            bytes.append(block, static_cast<std::size_t>(got));
        }
        return bytes;
    }

  private:
    std::unique_ptr<zip_t, ZipCloser> archive_;
    std::size_t read_ = 0;  // over every part
};

// What a ZIP is, by the parts it holds, for the refusal.
std::string ZipKind(Archive& archive) {
    // The mimetype part's text tells OpenDocument files apart; Word and PowerPoint are known by a
    // part they always hold.
    if (archive.Has("mimetype")) {
        const std::optional<std::string> type = archive.Read("mimetype");
        if (type && type->find("opendocument.spreadsheet") != std::string::npos)
            return "an OpenDocument spreadsheet (.ods): save it as .xlsx or CSV to import it";
        if (type && type->find("opendocument") != std::string::npos)
            return "an OpenDocument file, not a parts list";
    }
    if (archive.Has("word/document.xml")) return "a Word document, not a parts list";
    if (archive.Has("ppt/presentation.xml")) return "a PowerPoint presentation, not a parts list";
    return "a ZIP archive, not a parts list";
}

// ---- The XML -------------------------------------------------------------------

pugi::xml_document Parse(std::string& bytes, const std::string& name) {
    pugi::xml_document document;
    // In place: the bytes are the document's buffer, no copy. No DOCTYPE, so
    // no entity of the document's own is read.
    const pugi::xml_parse_result result = document.load_buffer_inplace(
        bytes.data(), bytes.size(), pugi::parse_default & ~pugi::parse_doctype);
    if (!result) Damaged(name + " is no XML (" + result.description() + ")");
    return document;
}

// The element's name without its namespace prefix.
std::string_view LocalName(const pugi::xml_node& node) {
    // For example "x:row" gives "row" and "row" stays "row", so prefixed and unprefixed files read
    // alike.
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// When no child matches, this returns pugixml's empty node, whose children and values are empty.
// Chains like Child(Child(...)) therefore fall through to "lists no sheets" or an empty sheet
// instead of crashing.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view name) {
    for (const pugi::xml_node child : node.children())
        if (LocalName(child) == name) return child;
    return {};
}

// Matches by local name, so the sheet's "r:id" is found as "id".
pugi::xml_attribute Attribute(const pugi::xml_node& node, std::string_view name) {
    for (const pugi::xml_attribute attribute : node.attributes()) {
        std::string_view full = attribute.name();
        const std::size_t colon = full.find(':');
        if (colon != std::string_view::npos) full = full.substr(colon + 1);
        if (full == name) return attribute;
    }
    return {};
}

// The text of every <t> below node (a rich string's runs joined), phonetic
// runs left out.
void AppendText(const pugi::xml_node& node, std::string& out) {
    for (const pugi::xml_node child : node.children()) {
        const std::string_view name = LocalName(child);
        // A <t> adds its text. Any other element except <rPh> is searched in turn, which joins the
        // runs of a rich string in their order.
        if (name == "t")
            out += child.text().get();
        else if (name != "rPh" && child.type() == pugi::node_element)
            AppendText(child, out);
    }
}

// ---- The parts of a workbook ------------------------------------------------------

struct SheetEntry {
    std::string name;
    std::string part;  // its path in the ZIP
};

std::vector<SheetEntry> SheetsOf(Archive& archive) {
    std::optional<std::string> workbookBytes = archive.Read("xl/workbook.xml");
    std::optional<std::string> relsBytes = archive.Read("xl/_rels/workbook.xml.rels");
    if (!workbookBytes || !relsBytes) Damaged("it lists no sheets");
    const pugi::xml_document workbook = Parse(*workbookBytes, "xl/workbook.xml");
    const pugi::xml_document rels = Parse(*relsBytes, "xl/_rels/workbook.xml.rels");
    std::vector<SheetEntry> sheets;
    const pugi::xml_node list = Child(Child(workbook, "workbook"), "sheets");
    for (const pugi::xml_node sheet : list.children()) {
        if (LocalName(sheet) != "sheet") continue;
        const std::string_view id = Attribute(sheet, "id").value();
        std::string target;
        // Every relationship is scanned and the last one whose Id matches wins; a sheet with no
        // match is skipped.
        for (const pugi::xml_node rel : Child(rels, "Relationships").children())
            if (std::string_view(rel.attribute("Id").value()) == id)
                target = rel.attribute("Target").value();
        if (target.empty()) continue;
        // A target is relative to xl/, or absolute within the package.
        target = target.front() == '/' ? target.substr(1) : "xl/" + target;
        sheets.push_back({sheet.attribute("name").value(), target});
    }
    if (sheets.empty()) Damaged("it lists no sheets");
    return sheets;
}

std::vector<std::string> SharedStrings(Archive& archive) {
    std::vector<std::string> strings;
    std::optional<std::string> bytes = archive.Read("xl/sharedStrings.xml");
    // A workbook without shared strings is valid. Any cell of type "s" then names an index past
    // the empty list, and CellText refuses it.
    if (!bytes) return strings;
    const pugi::xml_document document = Parse(*bytes, "xl/sharedStrings.xml");
    std::size_t total = 0;
    for (const pugi::xml_node item : Child(document, "sst").children()) {
        if (LocalName(item) != "si") continue;
        // The count is checked before the string is added, and the running byte total just after,
        // so neither limit is passed by more than one string.
        if (strings.size() >= kMostSharedStrings)
            Refuse("The file is an Excel workbook with more than " +
                   std::to_string(kMostSharedStrings) + " texts: too large to import");
        std::string text;
        AppendText(item, text);
        total += text.size();
        if (total > kMostTextBytes)
            Refuse("The file is an Excel workbook with more text than " +
                   std::to_string(kMostTextBytes >> 20) + " MiB: too large to import");
        strings.push_back(std::move(text));
    }
    return strings;
}

// The sheet asked for: by name, else by number from 1; the first when empty.
const SheetEntry& ChosenSheet(const std::vector<SheetEntry>& sheets, std::string_view wanted) {
    // A name match comes first, so a sheet named "2" is taken over the second sheet.
    if (wanted.empty()) return sheets.front();
    for (const SheetEntry& sheet : sheets)
        if (sheet.name == wanted) return sheet;
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
    // The whole text must be a number from 1 to the sheet count: "0", "3x" or "9" in a workbook of
    // two sheets falls through to the refusal.
    if (error == std::errc() && end == wanted.data() + wanted.size() && number >= 1 &&
        number <= sheets.size())
        return sheets[number - 1];
    std::string names;
    for (const SheetEntry& sheet : sheets)
        names += (names.empty() ? "" : ", ") + sheet.name;
    // The refusal lists every sheet name so the user can choose one.
    Refuse("The workbook has no sheet '" + std::string(wanted) + "' (its sheets: " + names + ")");
}

// Column and row of a reference such as "AB12" (from 0); nothing when it is
// none.
std::optional<std::size_t> ColumnOf(std::string_view reference) {
    std::size_t column = 0;
    std::size_t letters = 0;
    for (const char ch : reference) {
        // Reading stops at the first character that is not a capital letter. For "AB12", A and B
        // give 1*26 + 2 = 28, so the column is 27. Lowercase letters give no column at all.
        if (ch < 'A' || ch > 'Z') break;
        column = column * 26 + static_cast<std::size_t>(ch - 'A' + 1);
        // Four or more letters are refused here, before column can grow past the limit.
        if (++letters > 3) return std::nullopt;
    }
    if (letters == 0 || column > kMostColumns) return std::nullopt;
    return column - 1;
}

// A cell as text: quoted when it holds a tab, a line break or starts with a
// quote, as the reader unquotes it.
void AppendCell(std::string& out, std::string_view cell) {
    // A quote inside the cell is doubled only when quoting. For example a"b stays as it is, while
    // "x becomes """x""" with the outer quotes added.
    const bool quote = cell.find_first_of("\t\r\n") != std::string_view::npos ||
                       (!cell.empty() && cell.front() == '"');
    if (!quote) {
        out += cell;
        return;
    }
    out += '"';
    for (const char ch : cell) {
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
}

std::string CellText(const pugi::xml_node& cell, const std::vector<std::string>& strings) {
    const std::string_view type = cell.attribute("t").value();
    // Inline strings carry their text under <is>, with no <v> element.
    if (type == "inlineStr") {
        std::string text;
        AppendText(Child(cell, "is"), text);
        return text;
    }
    const std::string_view value = Child(cell, "v").text().get();
    // For a shared string, <v> must hold exactly an index into strings; a missing or foreign index
    // counts as damage.
    if (type == "s") {
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
        if (error != std::errc() || end != value.data() + value.size() || index >= strings.size())
            Damaged("a cell names a text it does not hold");
        return strings[index];
    }
    if (type == "b") return value == "1" ? "TRUE" : "FALSE";
    // This covers any type not handled above, a missing one included.
    return std::string(value);  // a number as written, a formula's text, an error
}

std::string SheetText(Archive& archive, const SheetEntry& sheet,
                      const std::vector<std::string>& strings) {
    std::optional<std::string> bytes = archive.Read(sheet.part);
    if (!bytes) Damaged("its sheet '" + sheet.name + "' is missing");
    const pugi::xml_document document = Parse(*bytes, sheet.part);
    const pugi::xml_node data = Child(Child(document, "worksheet"), "sheetData");
    std::string text;
    // Row numbers count from 1. A <row> without r takes nextRow, the row right after the previous
    // one.
    std::size_t nextRow = 1;
    for (const pugi::xml_node row : data.children()) {
        if (LocalName(row) != "row") continue;
        // Rows left out of the file are blank lines, as a spreadsheet shows
        // them: a blank line may end the table.
        const std::size_t number = row.attribute("r").as_ullong(nextRow);
        // Refusing number < nextRow also catches a row number that repeats. Rows 1 then 4 append
        // two newlines, one blank line each for rows 2 and 3.
        if (number < nextRow || number > kMostRows) Damaged("its rows are out of order");
        text.append(number - nextRow, '\n');
        nextRow = number + 1;
        std::size_t column = 0;
        bool first = true;
        for (const pugi::xml_node cell : row.children()) {
            if (LocalName(cell) != "c") continue;
            const std::optional<std::size_t> at = ColumnOf(cell.attribute("r").value());
            // A cell without a usable reference takes the next column.
            const std::size_t wanted = at.value_or(column);
            if (wanted < column) Damaged("its cells are out of order");
            if (!first) text += '\t';
            // Cells A1 then C1: A gives wanted 0 and column 1. C gives wanted 2, so one separator
            // tab plus 2-1 = 1 padding tab is written, and C lands in the third field.
            text.append(wanted - column, '\t');
            first = false;
            column = wanted + 1;
            AppendCell(text, CellText(cell, strings));
            // Checked after each cell, so the text passes the limit by at most one cell before the
            // refusal.
            if (text.size() > kMostTextBytes)
                Refuse("The file is an Excel workbook with more text than " +
                       std::to_string(kMostTextBytes >> 20) + " MiB: too large to import");
        }
        // Lines end with LF alone, and a row with no cells still makes an empty line.
        text += '\n';
    }
    return text;
}

}  // namespace

// The ELF signature is split into two adjoining literals because a hex escape takes every hex
// digit after it, so a single literal would read the E as part of the escape.
FileKind KindOfStart(std::string_view start) {
    if (StartsWith(start, "PK\x03\x04") || StartsWith(start, "PK\x05\x06")) return FileKind::Zip;
    if (StartsWith(start, "%PDF")) return FileKind::Pdf;
    if (StartsWith(start, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return FileKind::OldOffice;
    // Pictures, archives and programs.
    for (const std::string_view magic :
         {std::string_view("\x89PNG"), std::string_view("\xFF\xD8\xFF"), std::string_view("GIF8"),
          std::string_view("\x1F\x8B"),
          std::string_view("\x7F"
                           "ELF"),
          std::string_view("7z\xBC\xAF"), std::string_view("Rar!")})
        if (StartsWith(start, magic)) return FileKind::Binary;
    // Anything unrecognised is treated as text, a start shorter than every signature included.
    return FileKind::Text;
}

void RefuseBinary(FileKind kind) {
    // Every refusing case throws, so no case falls into the next; only Text and Zip return, and
    // the caller goes on with the bytes.
    switch (kind) {
        case FileKind::Pdf:
            Refuse("The file is a PDF, not a parts list: export the BOM as CSV or .xlsx");
        case FileKind::OldOffice:
            Refuse(
                "The file is an old Office document (an .xls workbook?): save it as .xlsx or "
                "CSV to import it");
        case FileKind::Binary:
            Refuse("The file is a picture, an archive or a program, not a parts list");
        case FileKind::Text:
        case FileKind::Zip:
            return;
    }
}

WorkbookSheet ReadWorkbookSheet(std::string_view bytes, const SheetChoice& sheet) {
    // The size is checked before libzip sees the bytes.
    if (bytes.size() > kMostWorkbookBytes)
        Refuse("The file is a ZIP larger than " + std::to_string(kMostWorkbookBytes >> 20) +
               " MiB: too large to import");
    Archive archive(bytes);
    if (!archive.Has("xl/workbook.xml")) Refuse("The file is " + ZipKind(archive));
    const std::vector<SheetEntry> sheets = SheetsOf(archive);
    const SheetEntry& chosen = ChosenSheet(sheets, sheet.Name());
    // Shared strings are read after the sheet is chosen, so a wrong sheet name is refused before
    // that part is parsed.
    const std::vector<std::string> strings = SharedStrings(archive);
    WorkbookSheet read;
    read.text = SheetText(archive, chosen, strings);
    read.name = chosen.name;
    // Every sheet name is returned alongside the text of the chosen one.
    for (const SheetEntry& entry : sheets)
        read.sheets.push_back(entry.name);
    return read;
}

}  // namespace tallovar

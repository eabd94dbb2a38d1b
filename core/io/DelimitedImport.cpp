#include "core/io/DelimitedImport.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <span>
#include <utility>

#include "core/io/FileIO.h"
#include "core/io/Workbook.h"
#include "core/table/Errors.h"
#include "core/table/RowArena.h"
#include "core/text/AlignedColumns.h"
#include "core/text/DelimitedRecordReader.h"

namespace tallovar {

namespace {

// How much text a reader gathers before it cuts records from it.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

[[nodiscard]] std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

[[noreturn]] void RefuseLongLine() {
    throw ETooLarge("A line of the text is longer than " + std::to_string(kMostLineBytes >> 20) +
                    " MiB: not a parts list");
}

// Reads the rows of a text that arrives in pieces (or whole) by the plan,
// leaving out blank lines and the preamble, and hands every row to onRow until
// it returns false.
class RowPump {
  public:
    using OnRow = std::function<bool(std::span<const std::string_view>)>;
    RowPump(const ImportPlan& plan, const DelimitedTextOptions& options, OnRow onRow)
        : onRow_(std::move(onRow)),
          sections_(options, plan.headerRow,
                    [this](std::span<const std::string_view> fields) { return Deliver(fields); }),
          header_(options.header) {
        summary_.plan = plan;
        summary_.table = options.table;
        summary_.headerLine = options.headerLine;
    }
    RowPump(const RowPump&) = delete;
    RowPump& operator=(const RowPump&) = delete;

    // text: what a previous call did not take, followed by the text that has
    // arrived since. Returns how many bytes of it were taken (to be dropped
    // before the next call); nothing while it waits for more text.
    std::size_t Pump(std::string_view text, bool whole) {
        if (stopped_) return text.size();
        if (!whole && text.size() < wanted_) return 0;
        StartReading(text, whole);
        std::size_t start = 0;
        while (NextRecord()) {
            if (Consumed() - start > kMostLineBytes) RefuseLongLine();
            start = Consumed();
            if (IsBlankRecord(fields_)) {
                sections_.Blank();
                continue;
            }
            if (seen_++ < summary_.plan.preambleLines) continue;
            if (!sections_.Row(fields_)) {
                stopped_ = true;
                break;
            }
        }
        const std::size_t used = Consumed();
        if (!whole && text.size() - used > kMostLineBytes) RefuseLongLine();
        // A record that goes on past the text is read again from its start
        // next time: with twice the text by then, the rereading stays linear.
        wanted_ = std::max(kChunkBytes, 2 * (text.size() - used));
        return used;
    }

    [[nodiscard]] bool Stopped() const { return stopped_; }

    // The records ended; textEnded: the text did too.
    void Finish(bool textEnded) {
        if (!stopped_) sections_.Finish(textEnded);
    }

    [[nodiscard]] DelimitedTextSummary Summary() const {
        DelimitedTextSummary summary = summary_;
        if (reader_) {
            summary.joinedCells = reader_->JoinedCells();
            summary.unclosedQuotes = reader_->UnclosedQuotes();
        }
        if (aligned_) summary.joinedCells = aligned_->JoinedCells();
        summary.sections = sections_.Found();
        // The second table's header is found as it starts.
        if (summary.table == 2 && header_ == HeaderChoice::Auto)
            summary.plan.headerRow = summary.sections.secondHasHeader;
        if (summary.rows == 0) summary.plan.headerRow = false;
        return summary;
    }

  private:
    // A plan of aligned columns cuts lines under them; any other, records at
    // its separator.
    void StartReading(std::string_view text, bool whole) {
        if (summary_.plan.aligned) {
            if (!aligned_)
                aligned_.emplace(text, summary_.plan.alignedColumns.View(), whole);
            else
                aligned_->Resume(text, whole);
        } else if (!reader_) {
            reader_.emplace(text, summary_.plan.separator, whole);
        } else {
            reader_->Resume(text, whole);
        }
    }
    [[nodiscard]] bool NextRecord() {
        return aligned_ ? aligned_->Next(fields_) : reader_->Next(fields_);
    }
    [[nodiscard]] std::size_t Consumed() const {
        return aligned_ ? aligned_->Consumed() : reader_->Consumed();
    }

    bool Deliver(std::span<const std::string_view> fields) {
        ++summary_.rows;
        summary_.columns = std::max(summary_.columns, fields.size());
        return onRow_(fields);
    }

    OnRow onRow_;
    TableSections sections_;
    HeaderChoice header_;
    DelimitedTextSummary summary_;
    std::optional<DelimitedRecordReader> reader_;
    std::optional<AlignedLineReader> aligned_;
    std::vector<std::string_view> fields_;
    std::size_t wanted_ = kChunkBytes;
    std::size_t seen_ = 0;  // non-blank records, the preamble included
    bool stopped_ = false;
};

void AddDecoding(DelimitedTextSummary& summary, std::size_t nuls, std::size_t windows1252,
                 bool endedAtNuls) {
    summary.nulsReplaced = nuls;
    summary.bytesReadAsWindows1252 = windows1252;
    summary.endedAtNuls = endedAtNuls;
}

// How many bytes at a file's start tell what it is.
constexpr std::size_t kKindBytes = 1024;

// A worksheet's text is tab-separated UTF-8.
DelimitedTextOptions SheetTextOptions(DelimitedTextOptions options) {
    options.separator = SeparatorChoice::Tab;
    options.encoding = EncodingChoice::Utf8;
    return options;
}

// Rows of bytes held whole: planned on their start, decoded in place.
DelimitedTextSummary ReadWholeRows(std::string bytes, const DelimitedTextOptions& options,
                                   RowPump::OnRow onRow) {
    const bool whole = bytes.size() <= kPlanSampleBytes;
    const ImportPlan plan =
        MakeImportPlan(std::string_view(bytes).substr(0, kPlanSampleBytes), whole, options);
    const DecodedText decoded = DecodeText(std::move(bytes), plan.reading);
    RowPump pump(plan, options, std::move(onRow));
    (void)pump.Pump(decoded.text, true);
    pump.Finish(true);
    DelimitedTextSummary summary = pump.Summary();
    AddDecoding(summary, decoded.nulsReplaced, decoded.bytesReadAsWindows1252, decoded.endedAtNuls);
    return summary;
}

// Rows of bytes that arrive in blocks: the first kPlanSampleBytes are
// gathered for the plan, then every block is decoded and cut into rows as it
// comes, so that only a line's worth of text is held at a time.
class BlockRows {
  public:
    BlockRows(const DelimitedTextOptions& options, RowPump::OnRow onRow)
        : options_(options), onRow_(std::move(onRow)) {}

    // False once no more bytes are wanted: the text ended at a run of NULs,
    // or onRow wanted no more rows.
    bool Feed(std::string_view block) {
        if (!pump_) {
            gathered_.append(block);
            if (gathered_.size() <= kPlanSampleBytes) return true;
            Start(false);
            return Wanted();
        }
        decoder_->Feed(block, text_);
        text_.erase(0, pump_->Pump(text_, false));
        return Wanted();
    }

    // The bytes ended (whole), or the rows of a sample that is only the start
    // of a longer text are wanted (not whole: its last line, which may go
    // on, is left out).
    DelimitedTextSummary Finish(bool whole) {
        if (!pump_) Start(whole);
        if (whole) decoder_->Finish(text_);
        (void)pump_->Pump(text_, whole || decoder_->Ended());
        pump_->Finish(whole || decoder_->Ended());
        text_ = std::string();
        DelimitedTextSummary summary = pump_->Summary();
        AddDecoding(summary, decoder_->NulsReplaced(), decoder_->BytesReadAsWindows1252(),
                    decoder_->Ended());
        return summary;
    }

  private:
    void Start(bool whole) {
        const ImportPlan plan = MakeImportPlan(
            std::string_view(gathered_).substr(0, kPlanSampleBytes), whole, options_);
        decoder_.emplace(plan.reading);
        pump_.emplace(plan, options_, std::move(onRow_));
        decoder_->Feed(gathered_, text_);
        gathered_ = std::string();
        text_.erase(0, pump_->Pump(text_, false));
    }

    [[nodiscard]] bool Wanted() const { return !decoder_->Ended() && !pump_->Stopped(); }

    DelimitedTextOptions options_;
    RowPump::OnRow onRow_;
    std::string gathered_;  // the bytes before the plan
    std::optional<TextDecoder> decoder_;
    std::optional<RowPump> pump_;
    std::string text_;  // decoded text not cut into rows yet
};

constexpr std::size_t kMostRows = static_cast<std::size_t>(INT_MAX) - 1;

// Rows for the table, built beside it.
struct TableRows {
    RowList rows;
    RowArena::Hold arena = RowArena::Create();

    bool Add(std::span<const std::string_view> fields) {
        if (rows.size() >= kMostRows) throw ETooLarge("The text has too many rows for the table");
        rows.emplace_back().AssignInArena(fields, fields.size(), *arena);
        return true;
    }
};

// Puts the rows in place of the table's, as Paste does; name is the text's
// in a refusal.
std::optional<std::string> Install(CellTable& table, TableRows loaded,
                                   const DelimitedTextSummary& summary, std::string_view name) {
    if (summary.plan.noColumns)
        return std::string(name) + " has no columns: no delimiter or aligned header explains " +
               "its lines";
    if (summary.plan.headerLineMissing)
        return "The text has no line " + std::to_string(summary.headerLine) +
               " to take the header from";
    if (summary.table == 2 && !summary.sections.secondTable)
        return "The text holds no second table";
    if (loaded.rows.empty()) return "No rows to import";
    if (summary.columns > static_cast<std::size_t>(INT_MAX))
        throw ETooLarge("A row of the text has too many cells for the table");
    ClearGrid(table);
    const int widest = static_cast<int>(summary.columns);
    if (widest > table.ColCount()) table.SetColCount(widest);
    table.ReplaceDataRows(std::move(loaded.rows));
    table.SetLastCol(widest);
    table.SetFirstRowIsHeader(summary.plan.headerRow);
    return std::nullopt;
}

}  // namespace

std::string SectionsNote(const DelimitedTextSummary& summary) {
    const TableSectionsFound& found = summary.sections;
    std::string note;
    const auto add = [&](const std::string& text) { note += (note.empty() ? "" : ", ") + text; };
    const auto titled = [](const std::string& title) {
        return title.empty() ? std::string() : " (" + title + ")";
    };
    if (found.secondTable && summary.table == 2)
        add("the second table" + titled(found.secondTitle) + ", the first of " +
            Plural(found.firstRows, "row", "rows") + " left out");
    else if (found.secondTable)
        add("a second table" + titled(found.secondTitle) + " of " +
            Plural(found.secondRows, "row", "rows") + " left out");
    if (found.trailerRows > 0)
        add(Plural(found.trailerRows, "trailer line", "trailer lines") + " left out" +
            titled(found.trailerTitle));
    return note;
}

std::string PlanNotes(const ImportPlan& plan) {
    std::string notes;
    if (plan.shortLinesKept > 0)
        notes += Plural(plan.shortLinesKept, "short line at the top kept as data: it may be a part",
                        "short lines at the top kept as data: they may be parts");
    if (plan.firstRowLooksLikePart)
        notes += std::string(notes.empty() ? "" : ", ") +
                 "row 1 kept as data: it looks like a part; choose Header: yes if it is one";
    return notes;
}

std::string FormatImportSummary(const DelimitedTextSummary& summary) {
    const ImportPlan& plan = summary.plan;
    const std::string source =
        summary.sheet.size > 0
            ? "sheet '" + std::string(summary.sheet.Name()) + "' of an Excel workbook"
            : std::string(PlanFormatName(plan)) + ", " + EncodingName(plan.reading.encoding);
    std::string line = "Imported " + Plural(summary.rows, "row", "rows") + " and " +
                       Plural(summary.columns, "column", "columns") + " (" + source + ", " +
                       (plan.headerRow ? "header row" : "no header row");
    if (plan.preambleLines > 0)
        line += ", " + Plural(plan.preambleLines, "preamble line", "preamble lines") + " left out";
    if (plan.headerLineMissing) line += ", no line " + std::to_string(summary.headerLine);
    if (const std::string sections = SectionsNote(summary); !sections.empty())
        line += ", " + sections;
    if (const std::string notes = PlanNotes(plan); !notes.empty()) line += ", " + notes;
    if (summary.joinedCells > 0)
        line += ", " + Plural(summary.joinedCells, "cell with a tab or line break joined",
                              "cells with a tab or line break joined");
    if (summary.unclosedQuotes > 0)
        line += ", " + Plural(summary.unclosedQuotes, "unclosed quote ended at its line's end",
                              "unclosed quotes ended at their line's end");
    if (summary.nulsReplaced > 0)
        line += ", " +
                Plural(summary.nulsReplaced, "NUL replaced by a space", "NULs replaced by spaces");
    if (summary.bytesReadAsWindows1252 > 0)
        line += ", " + Plural(summary.bytesReadAsWindows1252, "byte", "bytes") +
                " not UTF-8 read as Windows-1252";
    if (summary.endedAtNuls) line += ", the text ends at a run of NULs";
    return line + ")";
}

// ---- Reading rows ------------------------------------------------------------

DelimitedTextResult ReadDelimitedText(std::string bytes, const DelimitedTextOptions& options,
                                      std::size_t rowLimit) {
    DelimitedTextResult result;
    result.summary =
        ReadWholeRows(std::move(bytes), options, [&](std::span<const std::string_view> fields) {
            if (result.rows.size() >= rowLimit) {
                result.complete = false;
                return false;
            }
            result.rows.emplace_back(fields.begin(), fields.end());
            return true;
        });
    // The row that found the limit full was counted but not kept.
    if (!result.complete) {
        result.summary.rows = result.rows.size();
        result.summary.columns = 0;
        for (const auto& row : result.rows)
            result.summary.columns = std::max(result.summary.columns, row.size());
    }
    return result;
}

// ---- The preview ---------------------------------------------------------------

ImportSample FileSample(const std::string& path) {
    ImportSample sample;
    std::optional<FileKind> kind;
    InputFile(path, InputFile::Accept::RegularOnly)
        .ReadBlocks(0, InputFile::kToTheEnd, [&](std::string_view block) {
            if (!kind && sample.Bytes.size() + block.size() >= kKindBytes) {
                kind = KindOfStart(std::string(sample.Bytes).append(block));
                RefuseBinary(*kind);
            }
            // A workbook is read whole (its parts are listed at its end).
            if (kind == FileKind::Zip) {
                if (sample.Bytes.size() + block.size() > kMostWorkbookBytes)
                    throw ENotAPartsList("The file is a ZIP larger than " +
                                         std::to_string(kMostWorkbookBytes >> 20) +
                                         " MiB: too large to import");
                sample.Bytes.append(block);
                return true;
            }
            if (sample.Bytes.size() + block.size() > kPlanSampleBytes) {
                sample.Bytes.append(block.substr(0, kPlanSampleBytes - sample.Bytes.size()));
                sample.Whole = false;
                return false;
            }
            sample.Bytes.append(block);
            return true;
        });
    if (!kind) kind = KindOfStart(sample.Bytes);
    RefuseBinary(*kind);
    sample.Workbook = kind == FileKind::Zip;
    return sample;
}

ImportSample TextSample(std::string_view text) {
    if (text.size() <= kPlanSampleBytes) return {std::string(text), true, false};
    return {std::string(text.substr(0, kPlanSampleBytes)), false, false};
}

ImportPreview ReadImportPreview(const ImportSample& sample, const DelimitedTextOptions& options,
                                std::size_t rowLimit) {
    if (sample.Workbook) {
        WorkbookSheet sheet = ReadWorkbookSheet(sample.Bytes, options.sheet);
        ImportPreview preview =
            ReadImportPreview(TextSample(sheet.text), SheetTextOptions(options), rowLimit);
        preview.Summary.sheet = SheetChoice::Named(sheet.name);
        preview.Sheets = std::move(sheet.sheets);
        return preview;
    }
    ImportPreview preview;
    BlockRows rows(options, [&](std::span<const std::string_view> fields) {
        if (preview.Rows.size() < rowLimit) preview.Rows.emplace_back(fields.begin(), fields.end());
        return true;
    });
    (void)rows.Feed(sample.Bytes);
    preview.Summary = rows.Finish(sample.Whole);
    return preview;
}

// ---- Into the table ------------------------------------------------------------

std::optional<std::string> ImportDelimitedText(CellTable& table, std::string bytes,
                                               const DelimitedTextOptions& options,
                                               DelimitedTextSummary& summary) {
    TableRows loaded;
    summary =
        ReadWholeRows(std::move(bytes), options,
                      [&](std::span<const std::string_view> fields) { return loaded.Add(fields); });
    return Install(table, std::move(loaded), summary, "The text");
}

namespace {

// Imports the chosen sheet of a workbook.
std::optional<std::string> ImportWorkbook(CellTable& table, std::string_view bytes,
                                          const DelimitedTextOptions& options,
                                          DelimitedTextSummary& summary) {
    WorkbookSheet sheet = ReadWorkbookSheet(bytes, options.sheet);
    auto refused =
        ImportDelimitedText(table, std::move(sheet.text), SheetTextOptions(options), summary);
    summary.sheet = SheetChoice::Named(sheet.name);
    return refused;
}

// Imports the text that readBlocks hands over block by block; a workbook is
// gathered whole first (up to kMostWorkbookBytes).
std::optional<std::string> ImportBlocks(
    CellTable& table, std::string_view name, const DelimitedTextOptions& options,
    DelimitedTextSummary& summary,
    const std::function<void(const std::function<bool(std::string_view)>&)>& readBlocks) {
    TableRows loaded;
    std::optional<BlockRows> rows;
    std::optional<FileKind> kind;
    std::string start;  // the bytes before their kind is known, or a workbook's
    const auto begin = [&] {
        kind = KindOfStart(start);
        RefuseBinary(*kind);
        if (kind == FileKind::Zip) return true;
        rows.emplace(options,
                     [&](std::span<const std::string_view> fields) { return loaded.Add(fields); });
        const bool more = rows->Feed(start);
        start = std::string();
        return more;
    };
    readBlocks([&](std::string_view block) {
        if (rows) return rows->Feed(block);
        if (start.size() + block.size() > kMostWorkbookBytes)
            throw ENotAPartsList("The file is a ZIP larger than " +
                                 std::to_string(kMostWorkbookBytes >> 20) +
                                 " MiB: too large to import");
        start.append(block);
        return kind || start.size() < kKindBytes || begin();
    });
    if (!kind) (void)begin();
    if (kind == FileKind::Zip) return ImportWorkbook(table, start, options, summary);
    summary = rows->Finish(true);
    return Install(table, std::move(loaded), summary, name);
}

}  // namespace

std::optional<std::string> ImportDelimitedFile(CellTable& table, const std::string& path,
                                               const DelimitedTextOptions& options,
                                               DelimitedTextSummary& summary) {
    const InputFile file(path, InputFile::Accept::RegularOnly);
    return ImportBlocks(table, path, options, summary, [&](const auto& consume) {
        file.ReadBlocks(0, InputFile::kToTheEnd, consume);
    });
}

std::optional<std::string> ImportDelimitedStandardInput(CellTable& table,
                                                        const DelimitedTextOptions& options,
                                                        DelimitedTextSummary& summary) {
    return ImportBlocks(table, "The standard input", options, summary,
                        [](const auto& consume) { ReadStandardInputBlocks(consume); });
}

}  // namespace tallovar

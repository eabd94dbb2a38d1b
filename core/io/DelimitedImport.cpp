#include "core/io/DelimitedImport.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "core/io/DelimitedStretches.h"
#include "core/io/FileHalves.h"
#include "core/io/FileIO.h"
#include "core/io/RecordsInPlace.h"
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

// How a piece of text handed to the record reader ends.
enum class TextEnd {
    GoesOn,       // more text follows
    AtLineStart,  // more text follows, and it starts a line
    Whole,        // the text ends here
};

// Cuts a text that arrives in pieces (or whole) into records by the plan,
// at its separator or under its aligned columns, and hands every record to
// onRecord until it returns false.
class RecordPump {
  public:
    using OnRecord = std::function<bool(std::span<const std::string_view>)>;
    RecordPump(const ImportPlan& plan, OnRecord onRecord)
        : separator_(plan.separator), onRecord_(std::move(onRecord)) {
        if (plan.aligned) columns_ = plan.alignedColumns;
    }
    RecordPump(const RecordPump&) = delete;
    RecordPump& operator=(const RecordPump&) = delete;

    // text: what a previous call did not take, followed by the text that has
    // arrived since. Returns how many bytes of it were taken (to be dropped
    // before the next call); nothing while it waits for more text. Text that
    // ends at a line start is only handed over by a plan with a separator.
    std::size_t Pump(std::string_view text, TextEnd end) {
        if (stopped_) return text.size();
        const bool whole = end == TextEnd::Whole;
        // Text that stops at a line start is read at once: where its records
        // end is what the caller asks.
        if (end == TextEnd::GoesOn && text.size() < wanted_) return 0;
        StartReading(text, whole);
        if (end == TextEnd::AtLineStart && reader_) reader_->EndsAtLineStart();
        std::size_t start = 0;
        while (NextRecord()) {
            if (Consumed() - start > kMostLineBytes) RefuseLongLine();
            start = Consumed();
            if (!onRecord_(fields_)) {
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
    [[nodiscard]] std::size_t JoinedCells() const {
        if (aligned_) return aligned_->JoinedCells();
        return reader_ ? reader_->JoinedCells() : 0;
    }
    [[nodiscard]] std::size_t UnclosedQuotes() const {
        return reader_ ? reader_->UnclosedQuotes() : 0;
    }

  private:
    // A plan of aligned columns cuts lines under them; any other, records at
    // its separator.
    void StartReading(std::string_view text, bool whole) {
        if (columns_) {
            if (!aligned_)
                aligned_.emplace(text, columns_->View(), whole);
            else
                aligned_->Resume(text, whole);
        } else if (!reader_) {
            reader_.emplace(text, separator_, whole);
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

    char separator_;
    std::optional<AlignedColumnSet> columns_;  // of a plan of aligned columns
    OnRecord onRecord_;
    std::optional<DelimitedRecordReader> reader_;
    std::optional<AlignedLineReader> aligned_;
    std::vector<std::string_view> fields_;
    std::size_t wanted_ = kChunkBytes;
    bool stopped_ = false;
};

// The rows of a text's records by the plan: blank lines and the preamble left
// out, the rest through the sections, which hand the chosen table's rows to
// onRow until it returns false.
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

    // The next record; false once no more are wanted.
    bool Record(std::span<const std::string_view> fields) {
        if (stopped_) return false;
        if (IsBlankRecord(fields)) {
            sections_.Blank();
            return true;
        }
        if (seen_++ < summary_.plan.preambleLines) return true;
        if (sections_.Row(fields)) return true;
        stopped_ = true;
        return false;
    }

    [[nodiscard]] bool Stopped() const { return stopped_; }

    // Whether a run of rows, none blank, may be recorded at once by RecordRun.
    [[nodiscard]] bool TakesRuns() const {
        return !stopped_ && seen_ >= summary_.plan.preambleLines && sections_.PassesRowsOn();
    }
    // Records count rows, none blank, the widest of widest fields, as Record
    // would one by one while TakesRuns holds; returns whether they are the
    // chosen table's rows, which the caller then hands on itself.
    [[nodiscard]] bool RecordRun(std::size_t count, std::size_t widest) {
        seen_ += count;
        if (!sections_.PassedOn(count)) return false;
        summary_.rows += count;
        summary_.columns = std::max(summary_.columns, widest);
        return true;
    }

    // The records ended; textEnded: the text did too.
    void Finish(bool textEnded) {
        if (!stopped_) sections_.Finish(textEnded);
    }

    // The summary without the reader's and the decoder's counts.
    [[nodiscard]] DelimitedTextSummary Summary() const {
        DelimitedTextSummary summary = summary_;
        summary.sections = sections_.Found();
        // The second table's header is found as it starts.
        if (summary.table == 2 && header_ == HeaderChoice::Auto)
            summary.plan.headerRow = summary.sections.secondHasHeader;
        if (summary.rows == 0) summary.plan.headerRow = false;
        return summary;
    }

  private:
    bool Deliver(std::span<const std::string_view> fields) {
        ++summary_.rows;
        summary_.columns = std::max(summary_.columns, fields.size());
        return onRow_(fields);
    }

    OnRow onRow_;
    TableSections sections_;
    HeaderChoice header_;
    DelimitedTextSummary summary_;
    std::size_t seen_ = 0;  // non-blank records, the preamble included
    bool stopped_ = false;
};

void AddReading(DelimitedTextSummary& summary, const RecordPump& records) {
    summary.joinedCells += records.JoinedCells();
    summary.unclosedQuotes += records.UnclosedQuotes();
}

void AddDecoding(DelimitedTextSummary& summary, std::size_t nuls, std::size_t windows1252,
                 bool endedAtNuls) {
    summary.nulsReplaced += nuls;
    summary.bytesReadAsWindows1252 += windows1252;
    summary.endedAtNuls = summary.endedAtNuls || endedAtNuls;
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
    RowPump rows(plan, options, std::move(onRow));
    RecordPump records(
        plan, [&](std::span<const std::string_view> fields) { return rows.Record(fields); });
    (void)records.Pump(decoded.text, TextEnd::Whole);
    rows.Finish(true);
    DelimitedTextSummary summary = rows.Summary();
    AddReading(summary, records);
    AddDecoding(summary, decoded.nulsReplaced, decoded.bytesReadAsWindows1252, decoded.endedAtNuls);
    return summary;
}

// Records of bytes that arrive in blocks: every block is decoded and cut into
// records as it comes, so that only a line's worth of text is held at a time.
class BlockRecords {
  public:
    // reading: the plan's, or the one for a stretch of its text.
    BlockRecords(const TextReading& reading, const ImportPlan& plan, RecordPump::OnRecord onRecord)
        : decoder_(reading), records_(plan, std::move(onRecord)) {}

    // False once no more bytes are wanted: the text ended at a run of NULs,
    // or onRecord wanted no more records.
    bool Feed(std::string_view block) {
        decoder_.Feed(block, text_);
        text_.erase(0, records_.Pump(text_, TextEnd::GoesOn));
        return Wanted();
    }

    // The bytes fed so far stop where a line starts and the text goes on:
    // cuts the records they hold. True when the last of them ends right
    // there, outside any quoted field, and the text has not ended before.
    bool EndAtLineStart() {
        if (!Wanted() || decoder_.HoldsPartCharacter()) return false;
        text_.erase(0, records_.Pump(text_, TextEnd::AtLineStart));
        return Wanted() && text_.empty();
    }

    // The bytes ended (whole), or the records of a start of a longer text
    // are wanted (not whole: its last record, which may go on, is left out).
    // Returns whether the text ended.
    bool Finish(bool whole) {
        if (whole) decoder_.Finish(text_);
        const bool ended = whole || decoder_.Ended();
        (void)records_.Pump(text_, ended ? TextEnd::Whole : TextEnd::GoesOn);
        text_ = std::string();
        return ended;
    }

    [[nodiscard]] bool Wanted() const { return !decoder_.Ended() && !records_.Stopped(); }
    [[nodiscard]] const TextDecoder& Decoder() const { return decoder_; }
    [[nodiscard]] const RecordPump& Records() const { return records_; }

  private:
    TextDecoder decoder_;
    RecordPump records_;
    std::string text_;  // decoded text not cut into records yet
};

// The records of a stretch of a text read apart from the rows (its second
// half, on a thread of its own, or either half cut in place): the rows as the
// table takes them, each one's field count (the empty fields at its end,
// which a row does not store, included) and where the blank records stand
// between them, to be put through the rows after the records before them.
struct LaterRecords {
    RowList rows;
    RowArena::Hold arena = RowArena::Create();
    std::vector<std::uint32_t> fieldCounts;  // of every row
    std::vector<std::size_t> blanksBefore;   // of every blank record, the row after it
    std::size_t joinedCells = 0;
    std::size_t unclosedQuotes = 0;
    std::size_t nulsReplaced = 0;
    std::size_t bytesReadAsWindows1252 = 0;
    bool endedAtNuls = false;
    // Cut where it lay, the stretch turned out not to be read so (core/io/
    // RecordsInPlace.h): a byte is not UTF-8, or a record runs past its end.
    bool usable = true;
};

LaterRecords ReadLaterRecords(const ByteSource& read, std::uint64_t from, const ImportPlan& plan) {
    LaterRecords later;
    TextReading reading = plan.reading;
    reading.byteOrderMark = false;  // only the text's start has one
    BlockRecords records(reading, plan, [&](std::span<const std::string_view> fields) {
        if (IsBlankRecord(fields)) {
            later.blanksBefore.push_back(later.rows.size());
            return true;
        }
        // A record is at most about 2 x kMostLineBytes long, so far fewer
        // fields than 2^32.
        later.fieldCounts.push_back(static_cast<std::uint32_t>(fields.size()));
        later.rows.emplace_back().AssignInArena(fields, fields.size(), *later.arena);
        return true;
    });
    read(from, InputFile::kToTheEnd, [&](std::string_view block) { return records.Feed(block); });
    (void)records.Finish(true);
    later.joinedCells = records.Records().JoinedCells();
    later.unclosedQuotes = records.Records().UnclosedQuotes();
    later.nulsReplaced = records.Decoder().NulsReplaced();
    later.bytesReadAsWindows1252 = records.Decoder().BytesReadAsWindows1252();
    later.endedAtNuls = records.Decoder().Ended();
    return later;
}

// Rows of bytes that arrive in blocks: the first kPlanSampleBytes are
// gathered for the plan (unless it is made already), then every block is
// decoded and cut into rows as it comes.
class BlockRows {
  public:
    BlockRows(const DelimitedTextOptions& options, RowPump::OnRow onRow)
        : options_(options), onRow_(std::move(onRow)) {}
    // By a plan made on the text's start.
    BlockRows(const ImportPlan& plan, const DelimitedTextOptions& options, RowPump::OnRow onRow)
        : options_(options) {
        Start(plan, std::move(onRow));
    }
    BlockRows(const BlockRows&) = delete;
    BlockRows& operator=(const BlockRows&) = delete;

    // False once no more bytes are wanted: the text ended at a run of NULs,
    // or onRow wanted no more rows.
    bool Feed(std::string_view block) {
        if (!records_) {
            gathered_.append(block);
            if (gathered_.size() <= kPlanSampleBytes) return true;
            Plan(false);
            return records_->Wanted();
        }
        return records_->Feed(block);
    }

    // As BlockRecords::EndAtLineStart; false before the plan is made.
    bool EndAtLineStart() { return records_ && records_->EndAtLineStart(); }

    // Puts the records of a stretch read elsewhere through the rows as if
    // they had been read here, after those before them; offer is told of
    // every row before it goes in, with the fields it goes in by, and a run
    // of rows that the sections hand on as they are goes to takeRun at once.
    void TakeLater(LaterRecords& later,
                   const std::function<void(CellRow*, const std::string_view*)>& offer,
                   const std::function<void(std::span<CellRow>)>& takeRun) {
        std::vector<std::string_view> fields;
        std::size_t blank = 0;
        std::size_t r = 0;
        for (;;) {
            for (; blank < later.blanksBefore.size() && later.blanksBefore[blank] == r; ++blank)
                (void)rows_->Record({});
            if (r == later.rows.size() || rows_->Stopped()) break;
            // The rows up to the next blank record.
            const std::size_t end =
                blank < later.blanksBefore.size() ? later.blanksBefore[blank] : later.rows.size();
            if (rows_->TakesRuns()) {
                const auto counts = std::span(later.fieldCounts).subspan(r, end - r);
                if (rows_->RecordRun(end - r, *std::max_element(counts.begin(), counts.end())))
                    takeRun(std::span(later.rows).subspan(r, end - r));
                r = end;
                continue;
            }
            fields.clear();
            later.rows[r].Views(fields);
            fields.resize(later.fieldCounts[r]);  // the empty fields at its end
            offer(&later.rows[r], fields.data());
            (void)rows_->Record(fields);
            ++r;
        }
        offer(nullptr, nullptr);
        later_.joinedCells += later.joinedCells;
        later_.unclosedQuotes += later.unclosedQuotes;
        AddDecoding(later_, later.nulsReplaced, later.bytesReadAsWindows1252, later.endedAtNuls);
    }

    // The bytes ended (whole), or the rows of a sample that is only the start
    // of a longer text are wanted (not whole: its last line, which may go
    // on, is left out).
    DelimitedTextSummary Finish(bool whole) {
        if (!records_) Plan(whole);
        rows_->Finish(records_->Finish(whole));
        DelimitedTextSummary summary = rows_->Summary();
        AddReading(summary, records_->Records());
        const TextDecoder& decoder = records_->Decoder();
        AddDecoding(summary, decoder.NulsReplaced(), decoder.BytesReadAsWindows1252(),
                    decoder.Ended());
        summary.joinedCells += later_.joinedCells;
        summary.unclosedQuotes += later_.unclosedQuotes;
        AddDecoding(summary, later_.nulsReplaced, later_.bytesReadAsWindows1252,
                    later_.endedAtNuls);
        return summary;
    }

  private:
    void Start(const ImportPlan& plan, RowPump::OnRow onRow) {
        rows_.emplace(plan, options_, std::move(onRow));
        records_.emplace(plan.reading, plan, [this](std::span<const std::string_view> fields) {
            return rows_->Record(fields);
        });
    }

    void Plan(bool whole) {
        Start(MakeImportPlan(std::string_view(gathered_).substr(0, kPlanSampleBytes), whole,
                             options_),
              std::move(onRow_));
        (void)records_->Feed(gathered_);
        gathered_ = std::string();
    }

    DelimitedTextOptions options_;
    RowPump::OnRow onRow_;
    std::string gathered_;  // the bytes before the plan
    std::optional<RowPump> rows_;
    std::optional<BlockRecords> records_;
    DelimitedTextSummary later_;  // the counts of the second half's reading
};

constexpr std::size_t kMostRows = static_cast<std::size_t>(INT_MAX) - 1;

// Rows for the table, built beside it.
struct TableRows {
    RowList rows;
    RowArena::Hold arena = RowArena::Create();
    // A row built already (the second half's reader built it) for the fields
    // now going through the sections: when they hand on those very fields,
    // it goes in as it is instead of a copy.
    CellRow* offered = nullptr;
    const std::string_view* offeredFields = nullptr;

    // Puts in rows built already, as they are.
    void AddRun(std::span<CellRow> run) {
        if (run.size() > kMostRows - rows.size())
            throw ETooLarge("The text has too many rows for the table");
        rows.insert(rows.end(), std::make_move_iterator(run.begin()),
                    std::make_move_iterator(run.end()));
    }

    bool Add(std::span<const std::string_view> fields) {
        if (rows.size() >= kMostRows) throw ETooLarge("The text has too many rows for the table");
        if (offered != nullptr && fields.data() == offeredFields) {
            rows.push_back(std::move(*offered));
            offered = nullptr;
        } else {
            rows.emplace_back().AssignInArena(fields, fields.size(), *arena);
        }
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

// A text whose line breaks are its bytes CR and LF, wherever they stand.
bool BreaksAreBytes(const TextReading& reading) {
    return reading.encoding == TextEncoding::Utf8 || reading.encoding == TextEncoding::Windows1252;
}

// Whether the plan's text may be cut where it lies (core/io/RecordsInPlace.h):
// UTF-8, cut at a separator.
bool CutsInPlace(const ImportPlan& plan) {
    return plan.reading.encoding == TextEncoding::Utf8 && !plan.aligned && !plan.noColumns;
}

// Puts the records of a stretch read elsewhere through the rows, into loaded.
void TakeInto(BlockRows& rows, TableRows& loaded, LaterRecords& later) {
    // One more for the header row that goes in front when the table takes them.
    loaded.rows.reserve(loaded.rows.size() + later.rows.size() + 1);
    rows.TakeLater(
        later,
        [&](CellRow* row, const std::string_view* fields) {
            loaded.offered = row;
            loaded.offeredFields = fields;
        },
        [&](std::span<CellRow> run) { loaded.AddRun(run); });
}

// The records of a stretch's bytes, cut where they lie; goesOn as CutInPlace's.
// Not usable when it found bytes that are not UTF-8 or a record left running
// past the end.
LaterRecords CutRecordsInPlace(StretchBytes& bytes, const TextReading& reading, char separator,
                               bool goesOn) {
    LaterRecords later;
    // Room for as many rows as lines of 32 bytes would give, made at once:
    // only what the rows fill is ever touched.
    later.rows.reserve(bytes.Size() / 32);
    later.fieldCounts.reserve(bytes.Size() / 32);
    const InPlaceStretch cut =
        CutInPlace(bytes, reading, separator, goesOn, *later.arena,
                   [&](CellRow& row, std::span<const std::string_view> fields) {
                       if (fields.empty()) {
                           later.blanksBefore.push_back(later.rows.size());
                           return;
                       }
                       // A record is at most about 2 x kMostLineBytes long,
                       // so far fewer fields than 2^32.
                       later.fieldCounts.push_back(static_cast<std::uint32_t>(fields.size()));
                       later.rows.push_back(std::move(row));
                   });
    later.usable = cut.utf8 && cut.endsWhole;
    later.joinedCells = cut.joinedCells;
    later.unclosedQuotes = cut.unclosedQuotes;
    later.nulsReplaced = cut.nulsReplaced;
    later.endedAtNuls = cut.endedAtNuls;
    return later;
}

// The records of a text's second half, from from on, cut where they lie.
LaterRecords CutLaterInPlace(const ByteSource& read, const ReadInto& readInto, std::uint64_t from,
                             std::uint64_t size, const ImportPlan& plan) {
    TextReading reading = plan.reading;
    reading.byteOrderMark = false;  // only the text's start has one
    StretchBytes bytes(static_cast<std::size_t>(size > from ? size - from : 0));
    bytes.ReadOn(read, readInto, from, InputFile::kToTheEnd);
    return CutRecordsInPlace(bytes, reading, plan.separator, false);
}

// Imports a big text by CutsInPlace's plan, each half read whole and cut where
// it lies, its rows viewing their lines as an opened tab-separated file's do:
// the text is held once and no cell is copied. The first half goes on from
// start, read already. False, with the table as it was, when the text cannot
// be read so after all (a byte that is not UTF-8, a record running across the
// split, a run of NULs ending the text before it), for the caller to read it
// the usual way.
bool ImportInPlace(CellTable& table, std::string_view name, const ByteSource& read,
                   const ReadInto& readInto, std::uint64_t size, std::optional<std::uint64_t> split,
                   StretchBytes& start, const ImportPlan& plan, const DelimitedTextOptions& options,
                   DelimitedTextSummary& summary, std::optional<std::string>& refused) {
    TableRows loaded;
    BlockRows rows(plan, options,
                   [&](std::span<const std::string_view> fields) { return loaded.Add(fields); });
    bool cut = true;
    ReadInHalves(
        split,
        [&](std::uint64_t from) { return CutLaterInPlace(read, readInto, from, size, plan); },
        [&](std::optional<std::uint64_t> at) {
            const std::uint64_t end = at.value_or(InputFile::kToTheEnd);
            if (end < start.Size())
                start.KeepFirst(static_cast<std::size_t>(end));
            else
                start.ReadOn(read, readInto, start.Size(), end);
            LaterRecords first =
                CutRecordsInPlace(start, plan.reading, plan.separator, at.has_value());
            cut = first.usable;
            if (cut) TakeInto(rows, loaded, first);
            return cut && at.has_value();
        },
        [&](LaterRecords later) {
            cut = later.usable;
            if (cut) TakeInto(rows, loaded, later);
        });
    if (!cut) return false;
    summary = rows.Finish(true);
    refused = Install(table, std::move(loaded), summary, name);
    return true;
}

// Imports a big text by its plan, decoded as it is read: the second half
// from split on on a thread of its own while the first is read here, the
// bytes of start from memory.
std::optional<std::string> ImportDecodingInHalves(CellTable& table, std::string_view name,
                                                  const ByteSource& read,
                                                  std::optional<std::uint64_t> split,
                                                  std::string_view start, const ImportPlan& plan,
                                                  const DelimitedTextOptions& options,
                                                  DelimitedTextSummary& summary) {
    TableRows loaded;
    BlockRows rows(plan, options,
                   [&](std::span<const std::string_view> fields) { return loaded.Add(fields); });
    bool wanted = true;
    // Feeds the bytes from begin up to end, those of the start from memory.
    const auto feed = [&](std::uint64_t begin, std::uint64_t end) {
        if (wanted && begin < start.size()) {
            const std::uint64_t stop = std::min<std::uint64_t>(end, start.size());
            wanted = rows.Feed(start.substr(begin, stop - begin));
            begin = stop;
        }
        if (wanted && begin < end)
            read(begin, end, [&](std::string_view block) { return wanted = rows.Feed(block); });
    };
    ReadInHalves(
        split, [&](std::uint64_t from) { return ReadLaterRecords(read, from, plan); },
        [&](std::optional<std::uint64_t> at) {
            feed(0, at.value_or(InputFile::kToTheEnd));
            if (!at) return false;
            if (wanted && rows.EndAtLineStart()) return true;
            // A record goes on past the split (a quoted field holds a line
            // break there), or the text ended before it.
            feed(*at, InputFile::kToTheEnd);
            return false;
        },
        [&](LaterRecords later) { TakeInto(rows, loaded, later); });
    summary = rows.Finish(true);
    return Install(table, std::move(loaded), summary, name);
}

}  // namespace

std::optional<std::string> ImportDelimitedStretches(CellTable& table, std::string_view name,
                                                    const ByteSource& read, std::uint64_t size,
                                                    std::uint64_t twoHalvesFrom,
                                                    const DelimitedTextOptions& options,
                                                    DelimitedTextSummary& summary,
                                                    const ReadInto& readInto) {
    const auto readAll = [&](const std::function<bool(std::string_view)>& consume) {
        read(0, InputFile::kToTheEnd, consume);
    };
    if (size < twoHalvesFrom) return ImportBlocks(table, name, options, summary, readAll);
    // Both halves are read by the plan, so it is made first. The start lies
    // where the first half, cut in place, goes on reading.
    StretchBytes start(static_cast<std::size_t>(size));
    start.ReadOn(read, readInto, 0, kPlanSampleBytes + 1);
    if (KindOfStart(start.View()) != FileKind::Text)
        return ImportBlocks(table, name, options, summary, readAll);
    const ImportPlan plan = MakeImportPlan(start.View().substr(0, kPlanSampleBytes),
                                           start.Size() <= kPlanSampleBytes, options);
    // In UTF-16 a byte CR or LF may be half of another character, and aligned
    // columns are cut line by line with no record start to guess.
    std::optional<std::uint64_t> split;
    if (!plan.aligned && !plan.noColumns && BreaksAreBytes(plan.reading))
        split = LineStartNear(read, size / 2, LineStartGuess::EvenQuotes);
    if (!CutsInPlace(plan))
        return ImportDecodingInHalves(table, name, read, split, start.View(), plan, options,
                                      summary);
    std::optional<std::string> refused;
    if (ImportInPlace(table, name, read, readInto, size, split, start, plan, options, summary,
                      refused))
        return refused;
    // The start was cut where it lay: it is read again.
    StretchBytes again(kPlanSampleBytes + 1);
    again.ReadOn(read, readInto, 0, kPlanSampleBytes + 1);
    return ImportDecodingInHalves(table, name, read, split, again.View(), plan, options, summary);
}

std::optional<std::string> ImportDelimitedFile(CellTable& table, const std::string& path,
                                               const DelimitedTextOptions& options,
                                               DelimitedTextSummary& summary) {
    const InputFile file(path, InputFile::Accept::RegularOnly);
    const ByteSource read = [&file](std::uint64_t begin, std::uint64_t end, const auto& consume) {
        file.ReadBlocks(begin, end, consume);
    };
    const ReadInto readInto = [&file](std::uint64_t at, char* buffer, std::size_t size) {
        return file.ReadSome(at, buffer, size);
    };
    return ImportDelimitedStretches(table, path, read, file.RegularSize().value_or(0),
                                    kTwoHalvesFrom, options, summary, readInto);
}

std::optional<std::string> ImportDelimitedStandardInput(CellTable& table,
                                                        const DelimitedTextOptions& options,
                                                        DelimitedTextSummary& summary) {
    return ImportBlocks(table, "The standard input", options, summary,
                        [](const auto& consume) { ReadStandardInputBlocks(consume); });
}

}  // namespace tallovar

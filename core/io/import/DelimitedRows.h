#pragma once
// The machinery of the delimited-text import (DelimitedImport.h), shared by
// its reading of a text in memory or in blocks (DelimitedImport.cpp) and of a
// big file in two halves (DelimitedStretches.cpp): records cut from the text
// (RecordPump), put through the preamble and the sections into rows
// (RowPump, BlockRows), and the rows built beside the table and put in at
// the end (TableRows, Install). Not for use outside core/io.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/io/FileHalves.h"
#include "core/io/FileIO.h"
#include "core/io/import/DelimitedImport.h"
#include "core/io/import/RecordsInPlace.h"
#include "core/table/Errors.h"
#include "core/table/RowArena.h"
#include "core/text/AlignedColumns.h"
#include "core/text/DelimitedRecordReader.h"

namespace tallovar::import_rows {

// How much text a reader gathers before it cuts records from it.
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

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

inline void AddReading(DelimitedTextSummary& summary, const RecordPump& records) {
    summary.joinedCells += records.JoinedCells();
    summary.unclosedQuotes += records.UnclosedQuotes();
}

inline void AddDecoding(DelimitedTextSummary& summary, std::size_t nuls, std::size_t windows1252,
                        bool endedAtNuls) {
    summary.nulsReplaced += nuls;
    summary.bytesReadAsWindows1252 += windows1252;
    summary.endedAtNuls = summary.endedAtNuls || endedAtNuls;
}

// How many bytes at a file's start tell what it is.
inline constexpr std::size_t kKindBytes = 1024;

// A worksheet's text is tab-separated UTF-8.
inline DelimitedTextOptions SheetTextOptions(DelimitedTextOptions options) {
    options.separator = SeparatorChoice::Tab;
    options.encoding = EncodingChoice::Utf8;
    return options;
}

// Rows of bytes held whole: planned on their start, decoded in place.
inline DelimitedTextSummary ReadWholeRows(std::string bytes, const DelimitedTextOptions& options,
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

inline LaterRecords ReadLaterRecords(const ByteSource& read, std::uint64_t from,
                                     const ImportPlan& plan) {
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

inline constexpr std::size_t kMostRows = static_cast<std::size_t>(INT_MAX) - 1;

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
inline std::optional<std::string> Install(CellTable& table, TableRows loaded,
                                          const DelimitedTextSummary& summary,
                                          std::string_view name) {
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

// Imports the text that readBlocks hands over block by block; a workbook is
// gathered whole first (up to kMostWorkbookBytes).
[[nodiscard]] std::optional<std::string> ImportBlocks(
    CellTable& table, std::string_view name, const DelimitedTextOptions& options,
    DelimitedTextSummary& summary,
    const std::function<void(const std::function<bool(std::string_view)>&)>& readBlocks);

}  // namespace tallovar::import_rows

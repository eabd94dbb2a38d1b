#include "core/io/import/DelimitedStretches.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/io/FileHalves.h"
#include "core/io/FileIO.h"
#include "core/io/Workbook.h"
#include "core/io/import/DelimitedRows.h"
#include "core/io/import/RecordsInPlace.h"

namespace tallovar {

using namespace import_rows;

namespace {

// A text whose line breaks are its bytes CR and LF, wherever they stand.
bool BreaksAreBytes(const TextReading& reading) {
    return reading.encoding == TextEncoding::Utf8 || reading.encoding == TextEncoding::Windows1252;
}

// Whether the plan's text may be cut where it lies (core/io/import/RecordsInPlace.h):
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
            if (!cut) return false;
            // The second half holds about as many rows: room for them too,
            // so that the rows are not moved again when it is joined.
            if (at) loaded.rows.reserve(2 * first.rows.size() + 1);
            TakeInto(rows, loaded, first);
            return at.has_value();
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

}  // namespace tallovar

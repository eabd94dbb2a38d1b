/*
 * Takes the start of a file or of a text in memory and reads it as the import would. FileSample
 * and TextSample keep at most kSampleBytes and note whether that was all of it. ReadImportPreview
 * decodes the sample through DecodeSample, then hands it to ForEachDelimitedRow. It keeps only the
 * first rowLimit rows, while the reader's summary covers every row of the sample.
 */
#include "app/dialogs/ImportPreview.h"

#include <utility>

#include "core/io/FileIO.h"

namespace tallovar {

namespace {

// Starts over with Windows-1252 whenever the decoder rejects the bytes. Finish runs only on a
// whole sample, so bytes left pending at a partial sample's end never count as a failure.
DecodedText DecodeSample(const ImportSample& sample, EncodingChoice choice) {
    for (;;) {
        TextDecoder decoder(choice);
        std::string text;
        bool decoded = decoder.Feed(sample.Bytes, text);
        if (decoded && sample.Whole) decoded = decoder.Finish(text);
        if (!decoded) {
            // Not UTF-8 after all (only the automatic choice finds that): the
            // import reads such bytes as Windows-1252 from the start.
            choice = EncodingChoice::Windows1252;
            continue;
        }
        if (!sample.Whole) {
            // A file may end its lines with CR alone.
            const std::size_t lineEnd = text.find_last_of("\r\n");
            if (lineEnd != std::string::npos) text.resize(lineEnd + 1);
        }
        return {std::move(text), decoder.Encoding(), decoder.ByteOrderMark(),
                decoder.NulsReplaced()};
    }
}

}  // namespace

ImportSample FileSample(const std::string& path) {
    ImportSample sample;
    ReadFileBlocks(path, [&](std::string_view block) {
        // When the next block would pass the limit, only the part that fills the sample to exactly
        // kSampleBytes is taken, and false stops reading. A file of exactly kSampleBytes stays
        // whole unless another non-empty block follows.
        if (sample.Bytes.size() + block.size() > kSampleBytes) {
            sample.Bytes.append(block.substr(0, kSampleBytes - sample.Bytes.size()));
            sample.Whole = false;
            return false;
        }
        sample.Bytes.append(block);
        return true;
    });
    return sample;
}

ImportSample TextSample(std::string_view text) {
    // Text of exactly kSampleBytes counts as whole.
    if (text.size() <= kSampleBytes) return {std::string(text), true};
    return {std::string(text.substr(0, kSampleBytes)), false};
}

ImportPreview ReadImportPreview(const ImportSample& sample, const DelimitedTextOptions& options,
                                std::size_t rowLimit) {
    ImportPreview preview;
    const DecodedText decoded = DecodeSample(sample, options.encoding);
    preview.Summary =
        ForEachDelimitedRow(decoded, options, [&](std::span<const std::string_view> fields) {
            // Rows past the limit are still read, so the summary speaks for the whole sample and
            // not just the shown rows.
            if (preview.Rows.size() < rowLimit)
                preview.Rows.emplace_back(fields.begin(), fields.end());
        });
    return preview;
}

}  // namespace tallovar

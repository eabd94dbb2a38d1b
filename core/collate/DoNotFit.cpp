/*
 * Decides whether a row carries a do-not-fit marker by comparing its trimmed cells, without ASCII
 * case, against a word list. It also splits a comma-separated text into such a list. Marks chooses
 * which cells to test and IsMarker tests each one.
 */
#include "core/collate/DoNotFit.h"

#include "core/text/Text.h"

namespace tallovar {

const std::vector<std::string>& DefaultDoNotFitWords() {
    // Built once on the first call and shared by reference; each DoNotFitRule copies it as its
    // default words.
    static const std::vector<std::string> kWords = {"DNP",
                                                    "DNF",
                                                    "DNI",
                                                    "DNL",
                                                    "NF",
                                                    "NP",
                                                    "NU",
                                                    "do not place",
                                                    "do not populate",
                                                    "do not fit",
                                                    "do not install",
                                                    "do not load",
                                                    "not fitted",
                                                    "not placed",
                                                    "no stuff",
                                                    "nostuff",
                                                    "nofit"};
    return kWords;
}

bool DoNotFitRule::IsMarker(std::string_view cell) const {
    const std::string_view text = Trim(cell);
    // An empty or all-blank cell is never a marker, even if the list held an empty word.
    if (text.empty()) return false;
    for (const std::string& word : words)
        if (word.size() == text.size() && SameTextAscii(word, text)) return true;
    return false;
}

bool DoNotFitRule::Marks(const CellRow& row) const {
    if (anyColumn) {
        // Only stored cells are scanned; cells past them read as empty, which can never be a
        // marker.
        const std::size_t stored = row.StoredCount();
        for (std::size_t c = 0; c < stored; ++c)
            if (IsMarker(row.Get(c))) return true;
        return false;
    }
    for (const int col : columns)
        if (col >= 0 && IsMarker(row.Get(static_cast<std::size_t>(col)))) return true;
    return false;
}

std::vector<std::string> ParseWordList(std::string_view text) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    // Looping while pos <= size also handles the piece after a trailing comma, and ends once pos
    // passes the end: "a," reads "a", then an empty piece that is dropped.
    while (pos <= text.size()) {
        std::size_t end = text.find(',', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = Trim(text.substr(pos, end - pos));
        if (!word.empty()) words.emplace_back(word);
        pos = end + 1;
    }
    return words;
}

}  // namespace tallovar

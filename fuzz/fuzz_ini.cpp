// The INI store on any file and any sequence of operations, against a plain
// list of sections replaying the matching rules:
//   - reading (the file itself and FromLines) gives the sections the rules
//     give; ToLines then FromLines gives them back;
//   - each operation changes the store as the rules say, and its answers
//     (values, numbers, flags, key and section lists) are the rules' answers;
//   - CommitFile writes the file form, keeps the previous file as the backup,
//     leaves no other file behind, and a store read back from the written
//     file holds the same sections and lines.

#include <dirent.h>

#include <clocale>
#include <set>
#include <string>
#include <vector>

#include "core/table/Errors.h"
#include "core/text/TextCompare.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/WholeNumberReference.h"
#include "lib/PlixCustIni.h"

using namespace tallovar;
using namespace tallovar::fuzz;

namespace {

// One section of the model: its name and its body lines in order. The defaulted == compares the
// name and every line byte for byte, with case, so comparing Contents(store) with the model also
// checks that the store keeps the spelling it was given.
struct Section {
    std::string name;
    std::vector<std::string> lines;
    friend bool operator==(const Section&, const Section&) = default;
};
using Sections = std::vector<Section>;

// These are the reading rules. Empty lines are skipped. A line of two or more characters that
// starts with '[' and ends with ']' opens a section named by its inside, so "[]" opens a section
// with an empty name while "[" alone is a body line. Lines before the first header are dropped.
// For example {"x","[A]","k=1","","[B]"} gives A with {"k=1"}, then B with no lines. A repeated
// header gives a second section of the same name.
Sections ReferenceFromLines(const std::vector<std::string>& lines) {
    Sections sections;
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
            sections.push_back({line.substr(1, line.size() - 2), {}});
        else if (!sections.empty())
            sections.back().lines.push_back(line);
    }
    return sections;
}

// Each section is written as its header, its lines, then one empty line, so A with {"k=1"} gives
// "[A]","k=1","". No sections give no lines at all.
std::vector<std::string> ReferenceToLines(const Sections& sections) {
    std::vector<std::string> lines;
    for (const Section& section : sections) {
        lines.push_back("[" + section.name + "]");
        lines.insert(lines.end(), section.lines.begin(), section.lines.end());
        lines.emplace_back();
    }
    return lines;
}

// Copies the store into the model's form, in the store's own section order, so one == compares
// names, lines and order.
Sections Contents(const TPlixIniFile& store) {
    Sections sections;
    for (const auto& section : store.SectionList())
        sections.push_back({section->name, section->lines});
    return sections;
}

// Returns the first section whose name matches by SameText. Later sections of the same name are
// never found, so every model operation acts on the first one.
Section* FindSection(Sections& sections, std::string_view name) {
    for (Section& section : sections)
        if (SameText(section.name, name)) return &section;
    return nullptr;
}

// Returns the first line whose text before its first '=' matches the key by SameText, or
// lines.size() when none does. Lines without '=' never match. A key that holds '=' can never match
// either, because the compared prefix ends at the first '='.
std::size_t FindKey(const std::vector<std::string>& lines, std::string_view key) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t eq = lines[i].find('=');
        if (eq != std::string::npos && SameText(std::string_view(lines[i]).substr(0, eq), key))
            return i;
    }
    return lines.size();
}

// The value is everything after key.size() + 1 characters, so with key "width" the line "Width=5"
// gives "5" and "Width=" gives an empty value. A missing section or key gives the default.
std::string ReferenceFetch(Sections& sections, std::string_view name, std::string_view key,
                           std::string_view def) {
    Section* section = FindSection(sections, name);
    if (section == nullptr) return std::string(def);
    const std::size_t at = FindKey(section->lines, key);
    if (at == section->lines.size()) return std::string(def);
    const std::string& line = section->lines[at];
    return key.size() + 1 < line.size() ? line.substr(key.size() + 1) : std::string();
}

// A missing section is added at the end. The first line with the key is replaced in place;
// otherwise the line is appended. A key holding '=' is never found, so storing it again appends
// another line each time.
void ReferenceStore(Sections& sections, std::string_view name, std::string_view key,
                    std::string_view value) {
    Section* section = FindSection(sections, name);
    if (section == nullptr) {
        sections.push_back({std::string(name), {}});
        section = &sections.back();
    }
    const std::string line = std::string(key) + "=" + std::string(value);
    const std::size_t at = FindKey(section->lines, key);
    if (at < section->lines.size())
        section->lines[at] = line;
    else
        section->lines.push_back(line);
}

// Names, keys and values that collide the ways the rules care about.
std::string PickIniText(FuzzedDataProvider& in) {
    static const char* const kWords[] = {
        "Width", "width", "WIDTH", " Width",        "Width ",        "",         "a=b",      "=",
        "[x]",   "[",     "]",     "Column widths", "column WIDTHS", "\xC3\xA9", "\xC3\x89", ";c",
        "0",     "$FF",   "-1",    "x1F",           "2147483648",    "Form",     "FileDir"};
    // One pick in eight is a random string of up to ten characters. The rest come from the list,
    // which holds case and space variants of one name, texts holding '=' or brackets, an empty
    // text and number-like texts.
    if (in.ConsumeIntegralInRange(0, 7) == 0) return in.ConsumeRandomLengthString(10);
    return kWords[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kWords) - 1)];
}

// A store writes what it holds; it reads back the same only when no name or
// line holds a line break or NUL, and no line reads as a header or is empty.
bool SurvivesRoundTrip(const Sections& sections) {
    const auto plain = [](const std::string& text) {
        // The three-character string is needed because a plain "\r\n\0" literal would end at the
        // NUL.
        return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
    };
    for (const Section& section : sections) {
        if (!plain(section.name)) return false;
        for (const std::string& line : section.lines) {
            if (line.empty() || !plain(line)) return false;
            // A line that looks like a header would come back as a new section, and an empty line
            // would be skipped, so either one breaks the round trip.
            if (line.size() >= 2 && line.front() == '[' && line.back() == ']') return false;
        }
    }
    return true;
}

// Every line, the last one included, ends with CRLF. The committed file is compared with this text
// byte for byte.
std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Gives the entry names without "." and "..", or an empty set when the folder cannot be opened.
std::set<std::string> FolderEntries(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* entry = ::readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        ::closedir(d);
    }
    return names;
}

void RunOperations(FuzzedDataProvider& in, TPlixIniFile& store, Sections& model) {
    // Runs up to twelve operations and stops early once the input runs out. Section and key are
    // drawn before the operation, and the default case takes choice 9. After each operation the
    // whole store must equal the model.
    const int count = in.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        const std::string section = PickIniText(in);
        const std::string key = PickIniText(in);
        switch (in.ConsumeIntegralInRange(0, 9)) {
            case 0: {
                const std::string value = PickIniText(in);
                store.StoreValue(section, key, value);
                ReferenceStore(model, section, key, value);
                // The read-back is checked only for keys without '=', since such a line can never
                // be found by its key.
                if (key.find('=') == std::string::npos)
                    FUZZ_CHECK(store.FetchValue(section, key, "?") == value, "stored value");
                break;
            }
            case 1: {
                const auto value = in.ConsumeIntegral<std::int32_t>();
                store.StoreInt(section, key, value);
                ReferenceStore(model, section, key, std::to_string(value));
                if (key.find('=') == std::string::npos)
                    FUZZ_CHECK(store.FetchInt(section, key, value ^ 1) == value, "stored number");
                break;
            }
            case 2: {
                const bool value = in.ConsumeBool();
                store.StoreFlag(section, key, value);
                ReferenceStore(model, section, key, value ? "1" : "0");
                break;
            }
            case 3: {
                const std::string got = store.FetchValue(section, key, "default");
                FUZZ_CHECK(
                    got == ReferenceFetch(model, section, key, "default"),
                    "FetchValue " + Quote(section) + "/" + Quote(key) + " gave " + Quote(got));
                break;
            }
            case 4: {
                const auto def = in.ConsumeIntegral<std::int32_t>();
                // An empty fetch, for a missing key, or text that ReferenceWholeNumber rejects
                // gives the default. The flag is true exactly when the parsed number, or the given
                // flag, is nonzero.
                const std::int32_t expected =
                    ReferenceWholeNumber(ReferenceFetch(model, section, key, "")).value_or(def);
                FUZZ_CHECK(store.FetchInt(section, key, def) == expected, "FetchInt " + Quote(key));
                const bool flag = in.ConsumeBool();
                const bool expectedFlag =
                    ReferenceWholeNumber(ReferenceFetch(model, section, key, "")).value_or(flag) !=
                    0;
                FUZZ_CHECK(store.FetchFlag(section, key, flag) == expectedFlag, "FetchFlag");
                break;
            }
            case 5: {
                store.RemoveKey(section, key);
                // Only the first matching key line of the first matching section is removed.
                if (Section* found = FindSection(model, section)) {
                    const std::size_t at = FindKey(found->lines, key);
                    if (at < found->lines.size())
                        found->lines.erase(found->lines.begin() + static_cast<std::ptrdiff_t>(at));
                }
                break;
            }
            case 6: {
                store.RemoveSection(section);
                // Only the first section with a matching name is removed.
                for (auto it = model.begin(); it != model.end(); ++it) {
                    if (SameText(it->name, section)) {
                        model.erase(it);
                        break;
                    }
                }
                break;
            }
            case 7: {
                // The lists start with "left over" so that a call appending instead of replacing
                // fails. Each line gives one key, empty for a line without '='. A missing section
                // gives no keys and no lines.
                std::vector<std::string> keys{"left over"};
                store.ListSectionKeys(section, keys);
                std::vector<std::string> expected;
                if (Section* found = FindSection(model, section))
                    for (const std::string& line : found->lines)
                        expected.push_back(line.find('=') == std::string::npos
                                               ? std::string()
                                               : line.substr(0, line.find('=')));
                FUZZ_CHECK(keys == expected, "ListSectionKeys " + Quote(section));
                IniLines lines{"left over"};
                store.CopySectionLines(section, lines);
                const Section* copied = FindSection(model, section);
                FUZZ_CHECK(copied != nullptr ? lines == copied->lines : lines.empty(),
                           "CopySectionLines " + Quote(section));
                break;
            }
            case 8: {
                std::vector<std::string> names{"left over"};
                store.ListSections(names);
                std::vector<std::string> expected;
                for (const Section& s : model)
                    expected.push_back(s.name);
                FUZZ_CHECK(names == expected, "ListSections");
                break;
            }
            default: {
                // The model appends the new section without looking for one of the same name, so
                // the store must also keep a duplicate as a separate section.
                store.NewSection(section, {key + "=1"});
                model.push_back({section, {key + "=1"}});
                break;
            }
        }
        FUZZ_CHECK(Contents(store) == model, "store after operation " + std::to_string(i));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Sets the locale once, before any input, so every run compares text under the same locale.
    std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput input = SplitInput(data, size);
    FuzzedDataProvider control = Provider(input.control);
    // Only the payload up to its first NUL is split into lines. The resulting sections are what
    // every reading must reproduce.
    const std::vector<std::string> fileLines = ReferenceLines(BeforeNul(input.payload));
    const Sections read = ReferenceFromLines(fileLines);

    // FromLines, then ToLines and FromLines again.
    TPlixIniFile memory("");
    memory.FromLines(fileLines);
    FUZZ_CHECK(Contents(memory) == read, "FromLines");
    // The "kept" line checks that ToLines appends to what the list already holds; it is removed
    // before the comparison.
    IniLines written{"kept"};
    memory.ToLines(written);
    FUZZ_CHECK(written.front() == "kept", "ToLines must append");
    written.erase(written.begin());
    FUZZ_CHECK(written == ReferenceToLines(read), "ToLines");
    TPlixIniFile again("");
    again.FromLines(written);
    FUZZ_CHECK(Contents(again) == read, "FromLines(ToLines(store)) lost something");

    // The same through the disk, then operations and commits.
    const std::string dir = ScratchDir() + "/ini";
    // A fresh folder on each run, so the entry check sees only this run's two files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    const std::string path = dir + "/Tallovar.ini";
    const std::string backup = dir + "/Tallovar.~ini";
    WriteFile(path, input.payload);
    TPlixIniFile store(path);
    FUZZ_CHECK(Contents(store) == read, "reading the file");

    Sections model = read;
    // previous holds the whole payload, bytes after a NUL included, since the first commit must
    // keep the file exactly as written as its backup.
    std::string previous(input.payload);
    // Two commits, so the second backup must equal the text the first commit wrote.
    for (int commit = 0; commit < 2; ++commit) {
        RunOperations(control, store, model);
        store.CommitFile();
        const std::string text = JoinCrLf(ReferenceToLines(model));
        FUZZ_CHECK(ReadFile(path) == text, "committed file");
        FUZZ_CHECK(ReadFile(backup) == previous, "backup after commit " + std::to_string(commit));
        FUZZ_CHECK((FolderEntries(dir) == std::set<std::string>{"Tallovar.ini", "Tallovar.~ini"}),
                   "a commit left another file behind");
        previous = text;

        TPlixIniFile reread(path);
        // A model that survives the round trip must read back as it is. Otherwise the expectation
        // is whatever the reading rules make of the written text.
        const Sections expected =
            SurvivesRoundTrip(model) ? model : ReferenceFromLines(ReferenceLines(BeforeNul(text)));
        FUZZ_CHECK(Contents(reread) == expected, "store read back after commit");
    }
    return 0;
}

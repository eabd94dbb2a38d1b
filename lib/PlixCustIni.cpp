#include "lib/PlixCustIni.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/io/FileIO.h"
#include "core/table/Errors.h"
#include "core/text/Text.h"
#include "core/text/TextCompare.h"
#include "lib/PlixUtils.h"

namespace tallovar {

// ---------------------------------------------------------------------------
// The typed readers and writers of the base.

std::int32_t TCustomIniFile::FetchInt(std::string_view section, std::string_view key,
                                      std::int32_t def) const {
    return ParseWholeNumber(FetchValue(section, key, "")).value_or(def);
}

void TCustomIniFile::StoreInt(std::string_view section, std::string_view key, std::int32_t value) {
    StoreValue(section, key, std::to_string(value));
}

bool TCustomIniFile::FetchFlag(std::string_view section, std::string_view key, bool def) const {
    return FetchInt(section, key, def ? 1 : 0) != 0;
}

void TCustomIniFile::StoreFlag(std::string_view section, std::string_view key, bool value) {
    StoreValue(section, key, value ? "1" : "0");
}

// ---------------------------------------------------------------------------

namespace {

// The key of a line is its text before the first "="; a line without one has
// none.
bool LineKey(std::string_view line, std::string_view& key) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = line.substr(0, eq);
    return true;
}

void RebuildKeyIndex(const IniSection& section) {
    section.keyIndex.clear();
    for (std::size_t i = 0; i < section.lines.size(); ++i) {
        std::string_view key;
        if (LineKey(section.lines[i], key)) section.keyIndex.emplace(FoldTextCase(key), i);
    }
    section.indexedLines = section.lines.size();
}

// The position of the key's first line in the section, or lines.size() when
// none.
std::size_t FindKey(const IniSection& section, std::string_view key) {
    if (section.indexedLines != section.lines.size()) RebuildKeyIndex(section);
    const auto found = section.keyIndex.find(FoldTextCase(key));
    if (found == section.keyIndex.end()) return section.lines.size();
    return found->second;
}

// A file, not a folder, exists at the path (links followed).
bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

TPlixIniFile::TPlixIniFile(std::string path) : storePath_(std::move(path)) {
    LoadFromDisk();
}

TPlixIniFile::~TPlixIniFile() {
    ClearSections();
}

IniSection* TPlixIniFile::FindSection(std::string_view name) const {
    for (const auto& section : sections_)
        if (SameText(section->name, name)) return section.get();
    return nullptr;
}

std::string TPlixIniFile::FetchValue(std::string_view section, std::string_view key,
                                     std::string_view def) const {
    const IniSection* found = FindSection(section);
    if (found == nullptr) return std::string(def);
    const std::size_t at = FindKey(*found, key);
    if (at == found->lines.size()) return std::string(def);
    // The value starts after as many characters as the wanted key has, plus
    // the "=": a key that matched with another length (a case fold that
    // changes the byte count) is cut at the wanted key's length.
    const std::string& line = found->lines[at];
    const std::size_t start = key.size() + 1;
    return start < line.size() ? line.substr(start) : std::string();
}

void TPlixIniFile::StoreValue(std::string_view section, std::string_view key,
                              std::string_view value) {
    IniSection* found = FindSection(section);
    if (found == nullptr) {
        NewSection(section);
        found = sections_.back().get();
    }
    IniLines& lines = found->lines;
    std::string line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key).append("=").append(value);
    const std::size_t at = FindKey(*found, key);
    if (at < lines.size()) {
        lines[at] = std::move(line);  // same key without case: the index holds
    } else {
        // The line's own key: a wanted key holding "=" is cut at it.
        std::string_view lineKey;
        if (LineKey(line, lineKey)) found->keyIndex.emplace(FoldTextCase(lineKey), lines.size());
        lines.push_back(std::move(line));
        found->indexedLines = lines.size();
    }
}

void TPlixIniFile::ListSectionKeys(std::string_view section, std::vector<std::string>& out) const {
    out.clear();
    const IniSection* found = FindSection(section);
    if (found == nullptr) return;
    for (const std::string& line : found->lines) {
        const std::size_t eq = line.find('=');
        out.push_back(eq == std::string::npos ? std::string() : line.substr(0, eq));
    }
}

void TPlixIniFile::ListSections(std::vector<std::string>& out) const {
    out.clear();
    for (const auto& section : sections_)
        out.push_back(section->name);
}

void TPlixIniFile::CopySectionLines(std::string_view section, IniLines& out) const {
    out.clear();
    if (const IniSection* found = FindSection(section)) out = found->lines;
}

void TPlixIniFile::RemoveSection(std::string_view section) {
    for (auto it = sections_.begin(); it != sections_.end(); ++it) {
        if (SameText((*it)->name, section)) {
            sections_.erase(it);
            return;
        }
    }
}

void TPlixIniFile::RemoveKey(std::string_view section, std::string_view key) {
    IniSection* found = FindSection(section);
    if (found == nullptr) return;
    const std::size_t at = FindKey(*found, key);
    if (at < found->lines.size()) {
        found->lines.erase(found->lines.begin() + static_cast<std::ptrdiff_t>(at));
        found->indexedLines = static_cast<std::size_t>(-1);  // positions moved
    }
}

void TPlixIniFile::CommitFile() {
    IniLines lines;
    ToLines(lines);

    std::string backup;
    if (FileExists(storePath_)) backup = BackupFileName(storePath_);
    // The writer first, so that a link it may not follow is refused before
    // anything is read through it.
    SafeFileWriter writer(storePath_);
    // Only a regular file is copied: a device or a FIFO has no content to
    // keep, and reading one may never end. A failed copy is not reported and
    // leaves the earlier backup whole.
    if (!backup.empty() && IsRegularFile(writer.Target()))
        (void)CopyFileReplacing(writer.Target(), backup);

    for (const std::string& line : lines) {
        writer.Write(line);
        writer.Write("\r\n");
    }
    writer.Commit();
}

void TPlixIniFile::ClearSections() {
    sections_.clear();
}

std::vector<const IniSection*> TPlixIniFile::SectionList() const {
    std::vector<const IniSection*> list;
    list.reserve(sections_.size());
    for (const auto& section : sections_)
        list.push_back(section.get());
    return list;
}

void TPlixIniFile::NewSection(std::string_view name, IniLines lines) {
    auto section = std::make_unique<IniSection>();
    section->name = std::string(name);
    section->lines = std::move(lines);
    sections_.push_back(std::move(section));
}

void TPlixIniFile::LoadFromDisk() {
    if (storePath_.empty() || !FileExists(storePath_)) {
        ClearSections();
        return;
    }
    // Only a regular file is read: a FIFO would hold the program until some
    // other program writes to it, a device may never end. The text ends at
    // the first NUL.
    if (!IsRegularFile(storePath_)) throw EFOpenError(storePath_);
    const std::string content = ReadWholeFile(storePath_);
    FromLines(SplitLines(UpToFirstNul(content)));
}

void TPlixIniFile::FromLines(const std::vector<std::string_view>& lines) {
    // Built aside and swapped in, so that the lines may come from this store
    // and a failure part-way leaves the store as it was.
    std::vector<std::unique_ptr<IniSection>> read;
    IniLines* current = nullptr;
    for (const std::string_view line : lines) {
        if (line.empty()) continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            read.push_back(std::make_unique<IniSection>());
            read.back()->name = std::string(line.substr(1, line.size() - 2));
            current = &read.back()->lines;
        } else if (current != nullptr) {
            current->emplace_back(line);
        }
    }
    sections_ = std::move(read);
}

void TPlixIniFile::FromLines(const IniLines& lines) {
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    FromLines(views);
}

void TPlixIniFile::ToLines(IniLines& out) const {
    for (const auto& section : sections_) {
        out.push_back("[" + section->name + "]");
        out.insert(out.end(), section->lines.begin(), section->lines.end());
        out.emplace_back();
    }
}

}  // namespace tallovar

#pragma once
// The INI store: the whole file held in memory, read when the store is created
// and written back only by CommitFile, which first keeps the previous file as
// a backup copy (BackupFileName).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tallovar {

using IniLines = std::vector<std::string>;

// The abstract INI file. The virtual operations keep the order of the base
// class the program was designed on; the typed readers and writers are built
// on FetchValue and StoreValue. The date, time and floating-point readers and
// writers of that base are left out: nothing here stores such values.
class TCustomIniFile {
  public:
    virtual ~TCustomIniFile() = default;
    TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    // The value of the key, or `def` when the section or the key is missing.
    // A key with nothing after its "=" gives the empty text.
    [[nodiscard]] virtual std::string FetchValue(std::string_view section, std::string_view key,
                                                 std::string_view def) const = 0;
    // Replaces the key's line in place, or appends it to the section; a
    // missing section is appended first.
    virtual void StoreValue(std::string_view section, std::string_view key,
                            std::string_view value) = 0;

    // The value read as a whole-number text (ParseWholeNumber); `def` when it
    // is not one, the empty text and a missing key included.
    [[nodiscard]] virtual std::int32_t FetchInt(std::string_view section, std::string_view key,
                                                std::int32_t def) const;
    // The value in plain decimal.
    virtual void StoreInt(std::string_view section, std::string_view key, std::int32_t value);
    // FetchInt with 1 or 0 as default; true when the number is not 0.
    [[nodiscard]] virtual bool FetchFlag(std::string_view section, std::string_view key,
                                         bool def) const;
    // "1" or "0".
    virtual void StoreFlag(std::string_view section, std::string_view key, bool value);

    // Empties `out`, then adds the key of each line of the section (the empty
    // text for a line without "=").
    virtual void ListSectionKeys(std::string_view section, std::vector<std::string>& out) const = 0;
    // Replaces `out` with the section names in order, repeated names included.
    virtual void ListSections(std::vector<std::string>& out) const = 0;
    // Empties `out`, then copies the section's lines into it.
    virtual void CopySectionLines(std::string_view section, IniLines& out) const = 0;
    // Removes the first section of that name with its lines.
    virtual void RemoveSection(std::string_view section) = 0;
    // Removes the key's line from the section.
    virtual void RemoveKey(std::string_view section, std::string_view key) = 0;
    // Writes the whole store to its file.
    virtual void CommitFile() = 0;
};

struct IniSection {
    std::string name;
    IniLines lines;
    // Where the first line of each key stands, keys folded for the comparison
    // without case. Built on the first key search and kept in step by the
    // store's edits, which are the only ones: the store hands out its lines
    // read-only. Without it, storing a key per row of a big table would search
    // the section once per key.
    mutable std::unordered_map<std::string, std::size_t> keyIndex;
    mutable std::size_t indexedLines = static_cast<std::size_t>(-1);
};

// Sections and keys are found by the first match, compared as text without
// case (SameText); nothing is trimmed, so spaces around a key or "=" belong to
// the key or the value. Nothing is sorted: sections and lines keep the order
// in which they were read or added.
class TPlixIniFile final : public TCustomIniFile {
  public:
    // Sets StorePath and reads the file (LoadFromDisk). A file that exists
    // but cannot be read, or is not a regular file (a FIFO, a device), throws
    // EFOpenError ("Cannot open file <path>").
    explicit TPlixIniFile(std::string path);
    // Never writes: changes that were not committed are lost.
    ~TPlixIniFile() override;

    [[nodiscard]] const std::string& StorePath() const { return storePath_; }
    // The sections in order, read-only.
    [[nodiscard]] std::vector<const IniSection*> SectionList() const;

    [[nodiscard]] std::string FetchValue(std::string_view section, std::string_view key,
                                         std::string_view def) const override;
    void StoreValue(std::string_view section, std::string_view key,
                    std::string_view value) override;
    void ListSectionKeys(std::string_view section, std::vector<std::string>& out) const override;
    void ListSections(std::vector<std::string>& out) const override;
    void CopySectionLines(std::string_view section, IniLines& out) const override;
    void RemoveSection(std::string_view section) override;
    void RemoveKey(std::string_view section, std::string_view key) override;
    // Copies an existing file to BackupFileName(StorePath) (a failed copy is
    // ignored), then writes the file form of the store safely, as
    // SafeFileWriter does for every file the program saves: the file gets
    // either the whole new text or keeps its previous one. Throws
    // EInvalidFileName for an existing file whose path has no ".",
    // EFCreateError when the file cannot be created or replaced, EWriteError
    // when a write stops short.
    void CommitFile() override;

    void ClearSections();
    // Appends a section holding these lines, even when one of that name
    // exists.
    void NewSection(std::string_view name, IniLines lines = {});
    // Reads StorePath when it names an existing file (not a folder); otherwise
    // empties the store.
    void LoadFromDisk();
    // Replaces the store with the sections of these lines: empty lines are
    // skipped, "[name]" starts a section, lines before the first header are
    // dropped.
    void FromLines(const std::vector<std::string_view>& lines);
    void FromLines(const IniLines& lines);
    // Adds the file form to `out`, after what it holds: per section its header
    // line, its lines and one empty line.
    void ToLines(IniLines& out) const;

  private:
    [[nodiscard]] IniSection* FindSection(std::string_view name) const;

    std::string storePath_;
    std::vector<std::unique_ptr<IniSection>> sections_;
};

}  // namespace tallovar

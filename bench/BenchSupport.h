#pragma once
// What several benchmarks share: generated lists written to files once per
// size, and a window's table after pasting a generated list.

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "bench/PartsListGenerator.h"
#include "core/io/PasteImport.h"
#include "core/table/CellTable.h"

namespace tallovar::bench {

// One file per size, made by text(rows) when first asked for, in a temporary
// folder removed at exit.
class SizedFiles {
  public:
    SizedFiles(std::string suffix, std::function<std::string(std::size_t)> text)
        : suffix_(std::move(suffix)), text_(std::move(text)) {}
    ~SizedFiles() {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    SizedFiles(const SizedFiles&) = delete;
    SizedFiles& operator=(const SizedFiles&) = delete;

    const std::string& PathFor(std::size_t rows) {
        auto found = paths_.find(rows);
        if (found != paths_.end()) return found->second;
        const std::string path = Folder() + "/parts-" + std::to_string(rows) + suffix_;
        const std::string text = text_(rows);
        std::ofstream(path, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        return paths_.emplace(rows, path).first->second;
    }
    // The folder, made at the first call.
    [[nodiscard]] const std::string& Folder() {
        if (folder_.empty()) {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "tallovar-bench-XXXXXX").string();
            if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
        }
        return folder_;
    }

  private:
    std::string suffix_;
    std::function<std::string(std::size_t)> text_;
    std::string folder_;
    std::map<std::size_t, std::string> paths_;
};

// A window's table after pasting a generated list of the given size.
inline CellTable PastedPartsList(std::size_t rows) {
    CellTable table;
    ClearGrid(table);
    (void)PasteImport(table, GeneratePartsList(rows), kValueColumn, false, 0);
    return table;
}

}  // namespace tallovar::bench

#pragma once
// The maker's utility routines: backup names, the whole-number text reader,
// the folder of a file name, the per-user folders and the executable's version.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/table/Errors.h"

namespace tallovar {

class EInvalidFileName : public Exception {
  public:
    using Exception::Exception;
};

// The name with "~" inserted after its last "." ("Tallovar.ini" gives
// "Tallovar.~ini"). A name without "." throws EInvalidFileName
// ("PlixUtils.BackupFileName->Invalid file name.").
[[nodiscard]] std::string BackupFileName(std::string_view name);

// Reads a whole-number text: leading spaces (code 32 only), then either a
// signed decimal number in the 32-bit range or, after "$", "x", "X", "0x" or
// "0X", up to 8 significant hexadecimal digits taken as a 32-bit two's
// complement number ("$FFFFFFFF" is -1); nothing may follow. Anything else,
// the empty text included, gives nothing.
[[nodiscard]] std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

// The folder of a file name with "/" as separator: "/home/u/a.tab" gives
// "/home/u", "/a.tab" gives "/", "a.tab" gives the empty text.
[[nodiscard]] std::string FileFolder(std::string_view name);

// The per-user application-data folder.
inline constexpr int CSIDL_APPDATA = 26;

// The path of a special folder: for CSIDL_APPDATA, $XDG_CONFIG_HOME, or
// $HOME/.config when that is unset or empty. The empty text when neither
// gives a folder, and for every other folder.
[[nodiscard]] std::string GetSpecialFolderPath(int folder);

// The file version ("1.3.0.0") of an executable, read from the version record
// the build places in it (cmake/VersionRecord.cmake). The empty text when the
// file has no such record, is not a little-endian ELF file, is cut short or
// cannot be read.
[[nodiscard]] std::string GetFileVersionString(const std::string& path);

}  // namespace tallovar

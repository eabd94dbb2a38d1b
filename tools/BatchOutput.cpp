#include "tools/BatchOutput.h"

#include <unistd.h>

#include <cerrno>

#include "core/Errors.h"

namespace tallovar::batch {

void FdOutput::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw EWriteError();
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string ReadStandardInput() {
    std::string text;
    std::string block(1 << 16, '\0');
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw EFOpenError("-");
        if (got == 0) return text;
        text.append(block.data(), static_cast<std::size_t>(got));
    }
}

}  // namespace tallovar::batch

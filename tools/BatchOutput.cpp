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

}  // namespace tallovar::batch

#include "tools/BatchOutput.h"

#include "core/Errors.h"
#include "core/FileIO.h"

namespace tallovar::batch {

void FdOutput::Write(std::string_view bytes) {
    if (!WriteAll(fd_, bytes)) throw EWriteError();
}

}  // namespace tallovar::batch

/*
 * Writes every byte through WriteAll and turns any short or failed write into EWriteError.
 */
#include "tools/BatchOutput.h"

#include "core/io/FileIO.h"
#include "core/table/Errors.h"

namespace tallovar::batch {

void FdOutput::Write(std::string_view bytes) {
    if (!WriteAll(fd_, bytes)) throw EWriteError();
}

}  // namespace tallovar::batch

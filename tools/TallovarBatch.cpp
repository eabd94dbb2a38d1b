// tallovar-batch: the table-core commands on one table, for scripted
// bill-of-materials builds. See UsageText() for the words it takes.

#include <unistd.h>

#include <clocale>
#include <csignal>
#include <string>
#include <vector>

#include "core/io/RollbackCopy.h"
#include "lib/PlixUtils.h"
#include "tools/BatchArguments.h"
#include "tools/BatchOutput.h"
#include "tools/BatchRunner.h"

int main(int argc, char** argv) {
    using namespace tallovar::batch;
    using tallovar::RecoverInterruptedSaves;
    // A closed pipe shows up as a failed write ("Stream write error"), not a
    // silent death.
    std::signal(SIGPIPE, SIG_IGN);
    // References match without case in the user's language, as in the window.
    std::setlocale(LC_ALL, "");
    // A save in place that an earlier run left unfinished gets its file's
    // previous content back before anything is read.
    (void)RecoverInterruptedSaves();
    FdOutput out(STDOUT_FILENO);
    FdOutput err(STDERR_FILENO);

    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        try {
            err.Write(UsageText());
        } catch (const std::exception&) {
        }
        return 2;
    }
    Arguments arguments;
    try {
        arguments = ParseArguments(words);
    } catch (const UsageError& error) {
        try {
            err.Write(std::string("tallovar-batch: ") + error.what() + "\n" + UsageText());
        } catch (const std::exception&) {
        }
        return 2;
    }
    if (arguments.help || arguments.version) {
        try {
            // The version the window shows too: the record the build puts
            // into each executable.
            out.Write(arguments.help ? HelpText()
                                     : "tallovar-batch " +
                                           tallovar::GetFileVersionString("/proc/self/exe") + "\n");
        } catch (const std::exception&) {
            return 1;
        }
        return 0;
    }
    Runner runner(out, err);
    return runner.Run(arguments.steps);
}

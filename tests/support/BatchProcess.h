#pragma once
// Runs the built tallovar-batch (or another program) with given words and
// standard input, and collects what it wrote and how it ended.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/Files.h"

namespace tallovar::testing {

struct BatchResult {
    int status = -1;  // exit status; -1 when the program did not exit normally
    int signal = 0;   // the signal that ended it, if one did
    std::string out;
    std::string err;
};

// Sanitizers reserve terabytes of address space up front, so there an
// address-space cap cannot apply.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCapsApply = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kCapsApply = false;
#else
inline constexpr bool kCapsApply = true;
#endif
#else
inline constexpr bool kCapsApply = true;
#endif

// For RunBatch's inChild: a run under an address-space cap far below what an
// unbounded way would take fails with "Out of memory." instead of filling the
// machine.
inline std::function<void()> AddressSpaceCap(rlim_t bytes) {
    return [bytes] {
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    };
}

// stdoutPath: where standard output goes; empty for a temporary file that is
// read back into BatchResult::out. stdinPath: read as standard input instead
// of `input`. inChild: run in the child just before the program starts (to
// set a resource limit, say).
// program: a path, or a name looked up in PATH.
inline BatchResult RunProgram(const std::string& program, const std::vector<std::string>& words,
                              std::string_view input = {}, const std::string& stdoutPath = {},
                              const std::string& stdinPath = {},
                              const std::function<void()>& inChild = {}) {
    const TempFolder dir;
    if (dir.Path().empty()) return {};
    const std::string inPath = dir / "in";
    const std::string outPath = stdoutPath.empty() ? dir / "out" : stdoutPath;
    const std::string errPath = dir / "err";
    WriteBytes(inPath, input);

    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    std::vector<std::string> copies(words);
    for (std::string& word : copies)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open((stdinPath.empty() ? inPath : stdinPath).c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (inChild) inChild();
        execvp(argv[0], argv.data());
        _exit(127);
    }
    BatchResult result;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    if (stdoutPath.empty()) result.out = ReadBytes(outPath);
    result.err = ReadBytes(errPath);
    return result;
}

inline BatchResult RunBatch(const std::vector<std::string>& words, std::string_view input = {},
                            const std::string& stdoutPath = {}, const std::string& stdinPath = {},
                            const std::function<void()>& inChild = {}) {
    return RunProgram(TALLOVAR_BATCH, words, input, stdoutPath, stdinPath, inChild);
}

}  // namespace tallovar::testing

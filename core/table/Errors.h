#pragma once
// Errors raised by the table core and the maker's units. Their text is what the
// user sees: the window shows it in its error box, the batch program prints it.

#include <exception>
#include <stdexcept>
#include <string>

namespace tallovar {

// The text of the error box (and of the batch program's error line): the
// text with a full stop added when its last byte sorts after '.'.
[[nodiscard]] std::string ErrorBoxText(std::string text);
// The same for an error: its text, or "Out of memory" for a failed
// allocation, whose own text means nothing to the user.
[[nodiscard]] std::string ErrorBoxText(const std::exception& error);

class Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// An access with a negative index: "List index out of bounds (-1)".
class EListError : public Exception {
  public:
    explicit EListError(long long index)
        : Exception("List index out of bounds (" + std::to_string(index) + ")"), index_(index) {}
    [[nodiscard]] long long Index() const { return index_; }

  private:
    long long index_;
};

// Setting a row height or column width outside the table.
class EGridError : public Exception {
  public:
    EGridError() : Exception("Grid index out of range") {}
};

class EFOpenError : public Exception {
  public:
    explicit EFOpenError(const std::string& path) : Exception("Cannot open file " + path) {}
};

class EFCreateError : public Exception {
  public:
    explicit EFCreateError(const std::string& path) : Exception("Cannot create file " + path) {}
};

class EWriteError : public Exception {
  public:
    EWriteError() : Exception("Stream write error") {}
};

// A module-position file without a record: "No positions in PATH".
class ENoPositions : public Exception {
  public:
    explicit ENoPositions(const std::string& path) : Exception("No positions in " + path) {}
};

// A table or text that would not fit the limits of the storage (for example a
// single row of more than 4 GiB of text).
class ETooLarge : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace tallovar

#pragma once
// Standard output as the batch program uses it: whole writes that
// report failure (a full disk, a closed pipe) as the error the window shows.

#include <string>
#include <string_view>

namespace tallovar::batch {

class Output {
  public:
    virtual ~Output() = default;
    // Throws EWriteError when the bytes cannot all be written.
    virtual void Write(std::string_view bytes) = 0;
};

// Unbuffered: every Write goes straight to the descriptor.
class FdOutput : public Output {
  public:
    explicit FdOutput(int fd) : fd_(fd) {}
    void Write(std::string_view bytes) override;

  private:
    int fd_;
};

}  // namespace tallovar::batch

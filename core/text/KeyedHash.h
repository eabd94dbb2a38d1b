#pragma once
// The hash of the program's hash tables: SipHash-1-3 under a key drawn at
// random for each table, so that nobody can write a file whose keys all land
// in the same few slots (a fixed hash lets a crafted list of a million lines
// take minutes to collate instead of a second).

#include <cstdint>
#include <string_view>

namespace tallovar {

class KeyedHash {
  public:
    // A hash under a fresh random key.
    KeyedHash();
    // A hash under the given key (for checks against published values).
    KeyedHash(std::uint64_t k0, std::uint64_t k1) : k0_(k0), k1_(k1) {}

    [[nodiscard]] std::uint64_t operator()(std::string_view text) const;
    // The hash of the text with ASCII letters lowered: texts that
    // SameTextAscii finds equal hash alike.
    [[nodiscard]] std::uint64_t FoldedAscii(std::string_view text) const;

  private:
    template <bool Fold>
    [[nodiscard]] std::uint64_t Of(std::string_view text) const;

    std::uint64_t k0_;
    std::uint64_t k1_;
};

}  // namespace tallovar

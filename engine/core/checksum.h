// Checksums of bytes: CRC-32 guards what is written to disk against damage,
// the 64-bit FNV-1a hash names a content or a state in a few hex digits.
// Neither is a cryptographic hash: they catch accidents, not attackers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace mc {

// CRC-32 (IEEE 802.3, the one of zip and PNG) of `bytes`; `crc` continues an
// earlier run (Crc32(b, Crc32(a)) == Crc32(a + b)).
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);

// FNV-1a over 64 bits, fed piece by piece.
class Hash64 {
 public:
  static constexpr std::uint64_t kStart = 0xCBF29CE484222325ull;
  Hash64& Add(std::string_view bytes) {
    for (unsigned char b : bytes) h_ = (h_ ^ b) * kPrime;
    return *this;
  }
  // The eight bytes of `v`, lowest first, so that the hash is the same on
  // every machine.
  Hash64& Add(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) h_ = (h_ ^ ((v >> (8 * i)) & 0xFF)) * kPrime;
    return *this;
  }
  std::uint64_t value() const { return h_; }
  // Sixteen lower-case hex digits.
  std::string hex() const { return Hex(h_); }
  static std::string Hex(std::uint64_t v);
  // The two halves folded into 32 bits.
  std::uint32_t fold() const { return static_cast<std::uint32_t>(h_ ^ (h_ >> 32)); }

 private:
  static constexpr std::uint64_t kPrime = 0x100000001B3ull;
  std::uint64_t h_ = kStart;
};

}  // namespace mc

// store_copy.cpp - paged copying and checksums of whole stores.
#include "server/store_copy.h"

#include <cstdio>

namespace mc::server {

namespace {

// FNV-1a over the bytes, from one of two starting points, then mixed so
// every input bit moves every output bit.
struct RecordHash {
  // The second start is the first with its 32-bit halves swapped, so the two lanes differ from the
  // first byte on.
  std::uint64_t lanes[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};

  void Add(const void* bytes, std::size_t size) {
    auto p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
      for (auto& lane : lanes) lane = (lane ^ p[i]) * 0x100000001b3ull;
    }
  }
  void AddField(const std::string& text) {
    std::uint64_t size = text.size();  // the length first: "ab"+"c" differs from "a"+"bc"
    Add(&size, sizeof size);
    Add(text.data(), text.size());
  }
  // Each step can be undone (the multipliers are odd), so two different lanes never mix to the
  // same value.
  static std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
  }
};

}  // namespace

std::string StoreSummary::ChecksumText() const {
  // Two numbers of 16 digits, zero-padded, and the closing null: 2 * 16 + 1 = 33.
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(checksum[0]),
                static_cast<unsigned long long>(checksum[1]));
  return text;
}

bool StoreSummary::operator==(const StoreSummary& other) const {
  return records == other.records && bytes == other.bytes && checksum[0] == other.checksum[0] &&
         checksum[1] == other.checksum[1];
}

std::optional<StoreSummary> Summarize(Storage& store, std::size_t pageRecords) {
  StoreSummary summary;
  std::optional<std::string> after;
  while (true) {
    auto page = store.ReadPage(after, pageRecords);
    if (!page) return std::nullopt;
    for (const auto& record : *page) {
      RecordHash hash;
      hash.AddField(record.name);
      hash.AddField(record.data);
      hash.Add(&record.updated, sizeof record.updated);
      // Unsigned addition wraps and ignores order. Unlike XOR, it does not let two equal hashes
      // cancel out.
      summary.checksum[0] += RecordHash::Mix(hash.lanes[0]);
      summary.checksum[1] += RecordHash::Mix(hash.lanes[1]);
      summary.bytes += record.name.size() + record.data.size();
      ++summary.records;
    }
    // A short page is the last one. With 256 a page, 600 records come as 256, 256 and 88; 512
    // records need a third, empty page to end the loop. So pageRecords must be at least 1, and
    // back() below never meets an empty page.
    if (page->size() < pageRecords) return summary;
    after = page->back().name;
  }
}

std::optional<std::uint64_t> CopyRecords(Storage& from, Storage& to, std::string& error,
                                         std::size_t pageRecords) {
  std::uint64_t copied = 0;
  std::optional<std::string> after;
  while (true) {
    auto page = from.ReadPage(after, pageRecords);
    if (!page) {
      error =
          "cannot read from " + from.Describe() + " after " + std::to_string(copied) + " copies";
      return std::nullopt;
    }
    // An empty last page opens no transaction. Pages written before a failure stay in `to`, and
    // names that only `to` holds are left alone.
    if (!page->empty() && !to.WriteRecords(*page)) {
      error = "cannot write to " + to.Describe() + " after " + std::to_string(copied) + " copies";
      return std::nullopt;
    }
    // Counts whole pages once written, so a failure on the third page of 256 reports 512 copies.
    copied += page->size();
    if (page->size() < pageRecords) return copied;
    after = page->back().name;
  }
}

}  // namespace mc::server

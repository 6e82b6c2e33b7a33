// A string-to-string map that enumerates in insertion order.
//
// The store's mirror, a configuration and a cloud copy are all read and
// written in this order: a new key goes to the end, a new value for a known
// key keeps the key's place, and a removed key that comes back goes to the
// end again. Lookups go through a hash index, so the map stays fast with a
// few hundred keys.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mc {

class OrderedMap {
 public:
  using Entry = std::pair<std::string, std::string>;

  OrderedMap() = default;
  OrderedMap(const OrderedMap&) = default;
  OrderedMap& operator=(const OrderedMap&) = default;
  // A moved-from map is left empty, with the revision of an empty map.
  OrderedMap(OrderedMap&& o) noexcept;
  OrderedMap& operator=(OrderedMap&& o) noexcept;

  bool Has(const std::string& key) const { return index_.count(key) > 0; }
  // The value under `key`, or none.
  const std::string* Find(const std::string& key) const;
  // The value under `key`, or `def`.
  std::string Get(const std::string& key, const std::string& def = "") const;
  void Set(const std::string& key, std::string value);
  // Returns whether the key was there.
  bool Erase(const std::string& key);
  void Clear();

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }
  const std::vector<Entry>& entries() const { return entries_; }
  // Sum of the lengths of every key and value, so writers can reserve once.
  std::size_t textSize() const { return chars_; }
  // Names the map's content: every change gives the map a revision that no
  // other map has had, and a copy shares it until either changes. 0 is an
  // empty map that was never changed. Readers key what they work out from a
  // map (the configuration) on it.
  std::uint64_t revision() const { return revision_; }

  bool operator==(const OrderedMap& o) const { return entries_ == o.entries_; }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;
  std::size_t chars_ = 0;
  std::uint64_t revision_ = 0;
  void Changed();
};

}  // namespace mc

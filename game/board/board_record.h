// Text forms of a saved board and of the storage list.
//
// Board record, one per item in cell index order:
//   column,row,name,locked(1|0),currentEnergy,rechargeEnd;
// Storage record, one per stored item:
//   column,row,name,currentEnergy,rechargeEnd;
// Fields are split at "," dropping empty pieces, so a record without a
// recharge end has one field less.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mc {

std::string FormatBoardRecord(int x, int y, const std::string& name, bool locked, int energy,
                              const std::string& rechargeEnd);
// The same record appended to `out` (a save writes 63 of them into one text).
void AppendBoardRecord(std::string& out, int x, int y, const std::string& name, bool locked,
                       int energy, const std::string& rechargeEnd);
std::string FormatStorageRecord(int x, int y, const std::string& name, int energy,
                                const std::string& rechargeEnd);

// A storage record read back. A column or row that does not parse is missing
// (the item then goes to a random free cell); an energy that does not parse
// reads as 0; a recharge end that is not a date-time stamp reads as empty.
// Each of these is logged. None when the record names no item.
struct StorageRecord {
  std::optional<int> x, y;
  std::string name;
  int energy = 0;
  std::string rechargeEnd;
};
std::optional<StorageRecord> ParseStorageRecord(std::string_view record);
// The records of a storage list ("a;b;" -> {"a", "b"}).
std::vector<std::string> StorageRecords(std::string_view list);

}  // namespace mc

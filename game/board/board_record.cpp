// Board and storage record texts.
#include "game/board/board_record.h"

#include <charconv>

#include "engine/core/date_time.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"

namespace mc {

namespace {
// Writes the digits into a stack buffer, so no temporary string is made per number. The longest
// 32-bit value, "-2147483648", takes 11 of the 16 bytes, which is why the result code of to_chars
// is not looked at.
void AppendInt(std::string& out, int v) {
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, static_cast<std::size_t>(end - buf));
}
}  // namespace

void AppendBoardRecord(std::string& out, int x, int y, const std::string& name, bool locked,
                       int energy, const std::string& rechargeEnd) {
  AppendInt(out, x);
  out += ',';
  AppendInt(out, y);
  out += ',';
  out += name;
  out += locked ? ",1," : ",0,";
  AppendInt(out, energy);
  out += ',';
  // With an empty recharge end the record closes with ",;", as in "3,2,bag_1,0,5,;". The empty
  // piece vanishes when the record is split.
  out += rechargeEnd;
  out += ';';
}

std::string FormatBoardRecord(int x, int y, const std::string& name, bool locked, int energy,
                              const std::string& rechargeEnd) {
  std::string r;
  r.reserve(name.size() + rechargeEnd.size() + 32);
  AppendBoardRecord(r, x, y, name, locked, energy, rechargeEnd);
  return r;
}

std::string FormatStorageRecord(int x, int y, const std::string& name, int energy,
                                const std::string& rechargeEnd) {
  return std::to_string(x) + "," + std::to_string(y) + "," + name + "," + std::to_string(energy) +
         "," + rechargeEnd + ";";
}

std::optional<StorageRecord> ParseStorageRecord(std::string_view record) {
  // At least column, row and name must be there: "0,1,bag_2,3," splits into four pieces and "0,1,"
  // into two, which is refused.
  auto f = text::Split(record, ',');
  if (f.size() < 3) {
    Log::Warn("Storage record without an item skipped: " + std::string(record));
    return std::nullopt;
  }
  StorageRecord r;
  r.name = f[2];
  r.x = text::ParseInt(f[0]);
  r.y = text::ParseInt(f[1]);
  // Half a position is of no use, so one bad number clears both: "x,4,bag_1" keeps the name but
  // loses the 4 as well.
  if (!r.x || !r.y) {
    Log::Warn("Storage record " + std::string(record) + ": bad column or row, any free cell serves");
    r.x.reset();
    r.y.reset();
  }
  // Energy and recharge end may be absent; the defaults, 0 and empty, then stand without a
  // warning.
  if (f.size() > 3) {
    if (auto e = text::ParseInt(f[3])) {
      r.energy = *e;
    } else {
      Log::Warn("Storage record " + std::string(record) + ": bad energy, read as 0");
    }
  }
  if (f.size() > 4) {
    if (DateTime::ParseStamp(f[4])) {
      r.rechargeEnd = f[4];
    } else {
      Log::Warn("Storage record " + std::string(record) + ": bad recharge end, read as none");
    }
  }
  return r;
}

std::vector<std::string> StorageRecords(std::string_view list) { return text::Split(list, ';'); }

}  // namespace mc

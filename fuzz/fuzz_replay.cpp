// The replay file as `mergecase --replay` reads it: whatever bytes it holds,
// reading never fails hard and always says why it refused; what it accepts
// points only inside its own tables (the player follows those indices), and
// written again it reads back as the same replay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/checksum.h"
#include "engine/device/replay_format.h"

namespace {

using mc::replay::Frame;
using mc::replay::Replay;
using mc::replay::Step;
using mc::replay::StepKind;

void Require(bool holds) {
  if (!holds) std::abort();
}

void CheckIndices(const Replay& r) {
  std::uint64_t frames = 0;
  for (const Step& s : r.steps) {
    switch (s.kind) {
      case StepKind::Frame: Require(s.index < r.frames.size()); break;
      case StepKind::Command: Require(s.index < r.commands.size()); break;
      case StepKind::Clock: Require(s.index < r.clocks.size()); break;
      case StepKind::Web: Require(s.index < r.web.size()); break;
      case StepKind::Pause: Require(s.index <= 1); break;
      case StepKind::Answer:
      case StepKind::RealTimeUp: break;
    }
  }
  for (const Frame& f : r.frames) {
    Require(f.count >= 1 && f.input < r.inputs.size());
    Require(f.webBegin <= f.webEnd && f.webEnd <= r.web.size());
    frames += f.count;
  }
  Require(frames == r.frameCount());
  if (r.end) Require(r.end->frames == r.frameCount());
}

// The steps as the player meets them, with runs of like frames counted
// out the same way however the file spelled them.
struct Item {
  StepKind kind = StepKind::Frame;
  std::uint64_t count = 1;
  double dt = 0;
  mc::RawInput input;
  std::uint32_t value = 0, deep = 0;
  bool hasDeep = false;
  std::vector<mc::replay::WebEvent> web;
  std::string text;
  std::pair<double, double> clock;
  bool Like(const Item& o) const {
    return kind == StepKind::Frame && o.kind == StepKind::Frame && dt == o.dt && input == o.input &&
           value == o.value && !o.hasDeep && o.web.empty();
  }
  bool operator==(const Item& o) const {
    return kind == o.kind && count == o.count && dt == o.dt && input == o.input && value == o.value &&
           deep == o.deep && hasDeep == o.hasDeep && web == o.web && text == o.text && clock == o.clock;
  }
};

std::vector<Item> Items(const Replay& r) {
  std::vector<Item> out;
  for (const Step& s : r.steps) {
    Item it;
    it.kind = s.kind;
    if (s.kind == StepKind::Frame) {
      const Frame& f = r.frames[s.index];
      it.count = f.count;
      it.dt = f.dt;
      it.input = r.inputs[f.input];
      it.value = f.checksum;
      it.hasDeep = f.deep;
      it.deep = f.deepChecksum;
      it.web.assign(r.web.begin() + f.webBegin, r.web.begin() + f.webEnd);
      if (!out.empty() && out.back().Like(it)) {
        out.back().count += it.count;
        continue;
      }
    } else if (s.kind == StepKind::Command) {
      it.text = r.commands[s.index];
    } else if (s.kind == StepKind::Clock) {
      it.clock = r.clocks[s.index];
    } else if (s.kind == StepKind::Web) {
      it.web.push_back(r.web[s.index]);
    } else {
      it.value = s.index;
    }
    out.push_back(std::move(it));
  }
  return out;
}

// The bytes with every chunk's check made right, so that mutations reach
// the readers behind the checks (a fuzzer cannot forge a CRC).
std::string WithChecksRepaired(std::string b) {
  const std::size_t start = mc::replay::kMagic.size() + 4;
  if (b.size() < start) return b;
  std::uint32_t crc = mc::Crc32(std::string_view(b).substr(0, start));
  std::size_t at = start;
  while (at < b.size()) {
    std::size_t p = at + 1;
    std::uint64_t length = 0;
    for (int shift = 0; p < b.size() && shift < 64; shift += 7) {
      const auto c = static_cast<std::uint8_t>(b[p++]);
      length |= static_cast<std::uint64_t>(c & 0x7F) << shift;
      if (!(c & 0x80)) break;
    }
    if (length > b.size() || p + length + 4 > b.size()) break;
    const std::size_t end = p + static_cast<std::size_t>(length);
    crc = mc::Crc32(std::string_view(b).substr(at, end - at), crc);
    for (int i = 0; i < 4; ++i) b[end + static_cast<std::size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    at = end + 4;
  }
  return b;
}

void Check(std::string_view bytes) {
  Replay r;
  std::string error;
  const auto status = mc::replay::Read(bytes, r, error);
  Require(status == mc::replay::ReadStatus::Whole || !error.empty());
  if (status == mc::replay::ReadStatus::Damaged) return;
  CheckIndices(r);
  Replay back;
  std::string again;
  Require(mc::replay::Read(mc::replay::Encode(r), back, again) == status);
  CheckIndices(back);
  Require(Items(back) == Items(r));
  Require(back.end == r.end && back.frameCount() == r.frameCount());
  Require(back.header.store.size() == r.header.store.size() && back.header.gameVersion == r.header.gameVersion &&
          back.header.contentDigest == r.header.contentDigest && back.header.clockStart == r.header.clockStart);
}

}  // namespace

int FuzzReplay(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  Check(WithChecksRepaired(bytes));
  return 0;
}

// libFuzzer's entry, when this file is built as a harness.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return FuzzReplay(data, size); }

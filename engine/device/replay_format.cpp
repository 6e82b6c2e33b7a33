// Writing and reading replay files.
#include "engine/device/replay_format.h"

#include <cmath>
#include <cstring>

#include "engine/core/checksum.h"
#include "engine/core/date_time.h"

namespace mc::replay {
namespace {

// Turns a recorded session into bytes and back. Encoder gathers events in a buffer, writing a
// frame as its differences from the one before, and wraps the buffer into a chunk of type, length,
// payload and running CRC. Read walks the chunks, verifies a chunk's CRC before parsing its
// payload, and passes event payloads to one EventReader, which rebuilds whole frames from the
// values it carries over. Opening has to come first, since it starts the CRC chain, and EndChunk
// last. Encode drives an Encoder with the steps of a Replay already in memory.
static_assert(RawInput::kKeys <= 8, "the key masks are one byte");

// Bounds of what one session can hold; a file past them is damaged.
constexpr std::size_t kMaxChunk = 64u << 20;
// Applied on reading, to the touch count and to the finger list alike.
constexpr std::size_t kMaxFingers = 16;
constexpr float kMaxCoordinate = 1e9f;

// A frame has its top bit set and its flags in the low five bits; the other events are small
// numbers with the top bit clear. So 0x83 is a frame that brings a new dt and a new input.
enum : std::uint8_t {
  kFrameTag = 0x80,
  kIdleRun = 0x01,
  kCommand = 0x02,
  kAnswer = 0x03,
  kPause = 0x04,
  kClock = 0x05,
  kRealTimeUp = 0x06,
  kWeb = 0x07,
};
// The fields follow the tag in the order of these bits. The five flags fill the 0x1F part of the
// tag; a sixth would run into the bits that mark a frame.
enum : std::uint8_t { kHasDt = 1, kHasInput = 2, kHasChecksum = 4, kHasDeep = 8, kHasWeb = 16 };
// All eight bits of the mask byte are taken, and the changed fields follow it in bit order.
enum : std::uint8_t {
  kPointer = 1,
  kHeld = 2,
  kTouches = 4,
  kFingers = 8,
  kScroll = 16,
  kKeysMask = 32,
  kKeysHeldMask = 64,
  kText = 128,
};

// ------------------------------------------------------------------ writing

void PutVarint(std::string& out, std::uint64_t v) {
  // Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
  // 0x02.
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}
void PutSigned(std::string& out, std::int64_t v) {
  // Folds the sign into the lowest bit, so small negative numbers stay short too: 0, -1, 1, -2
  // become 0, 1, 2, 3. Without it a -1 would take ten bytes.
  PutVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}
void PutU32(std::string& out, std::uint32_t v) {
  // Shifts put the lowest byte first whatever the machine's own byte order, so a file reads the
  // same everywhere.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutF64(std::string& out, double d) {
  std::uint64_t v;
  // The bits are copied, not the value converted, so the number read back is exactly the one
  // written.
  std::memcpy(&v, &d, sizeof v);
  PutU64(out, v);
}
void PutF32(std::string& out, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, sizeof v);
  PutU32(out, v);
}
void PutText(std::string& out, std::string_view s) {
  // The length counts bytes and comes first, so the text may hold zeros or line breaks without an
  // end mark.
  PutVarint(out, s.size());
  out.append(s);
}
void PutBool(std::string& out, bool b) { out += static_cast<char>(b ? 1 : 0); }
void PutPoint(std::string& out, Vec3 p) {
  PutF32(out, p.x);
  PutF32(out, p.y);
  PutF32(out, p.z);
}
// Bit k stands for key k; Keys undoes this on reading.
std::uint8_t KeyMask(const std::array<bool, RawInput::kKeys>& keys) {
  std::uint8_t m = 0;
  for (int k = 0; k < RawInput::kKeys; ++k)
    if (keys[static_cast<std::size_t>(k)]) m = static_cast<std::uint8_t>(m | (1u << k));
  return m;
}

// The first byte tells a reply (1) from a request (0). A request carries only its number and
// digest; a reply carries its whole content, and the same number links the two.
void PutWeb(std::string& out, const WebEvent& e) {
  out += static_cast<char>(e.reply ? 1 : 0);
  PutVarint(out, e.request);
  if (!e.reply) {
    PutU32(out, e.digest);
    return;
  }
  out += static_cast<char>((e.atOnce ? 1 : 0) | (e.networkError ? 2 : 0));
  PutSigned(out, e.status);
  PutText(out, e.text);
  PutText(out, e.error);
}

// The fields of `now` that differ from `was`, behind their mask.
void PutInputDelta(std::string& out, const RawInput& was, const RawInput& now) {
  // The mask must be complete before any field is written, because the reader learns from it which
  // fields follow.
  std::uint8_t mask = 0;
  if (!(now.pointer == was.pointer)) mask |= kPointer;
  if (now.held != was.held) mask |= kHeld;
  if (now.touches != was.touches) mask |= kTouches;
  if (now.fingers != was.fingers) mask |= kFingers;
  if (now.scroll != was.scroll) mask |= kScroll;
  if (now.keys != was.keys) mask |= kKeysMask;
  if (now.keysHeld != was.keysHeld) mask |= kKeysHeldMask;
  if (now.text != was.text) mask |= kText;
  out += static_cast<char>(mask);
  if (mask & kPointer) PutPoint(out, now.pointer);
  if (mask & kHeld) PutBool(out, now.held);
  if (mask & kTouches) PutSigned(out, now.touches);
  // A changed finger list is written whole, not finger by finger. When the last finger lifts, the
  // count 0 is written and empties the list on reading.
  if (mask & kFingers) {
    PutVarint(out, now.fingers.size());
    for (auto& [id, p] : now.fingers) {
      PutSigned(out, id);
      PutPoint(out, p);
    }
  }
  if (mask & kScroll) PutF32(out, now.scroll);
  if (mask & kKeysMask) out += static_cast<char>(KeyMask(now.keys));
  if (mask & kKeysHeldMask) out += static_cast<char>(KeyMask(now.keysHeld));
  if (mask & kText) PutText(out, now.text);
}

// The fields carry no names or tags, so ReadHeader must take them in exactly this order and with
// the same types. A change here needs the same change there.
std::string HeaderPayload(const Header& h) {
  std::string p;
  PutText(p, h.gameVersion);
  PutU64(p, h.contentDigest);
  PutText(p, h.contentDir);
  PutText(p, h.recordedAt);
  PutBool(p, h.seedGiven);
  PutU64(p, h.seed);
  PutU64(p, static_cast<std::uint64_t>(h.clockStart));
  PutF64(p, h.unixStart);
  PutBool(p, h.window);
  PutBool(p, h.skipTutorial);
  PutText(p, h.location);
  PutText(p, h.serverUrl);
  PutText(p, h.deviceId);
  PutText(p, h.deviceName);
  PutText(p, h.deviceModel);
  PutBool(p, h.storeLostEntries);
  PutVarint(p, h.store.size());
  for (auto& [key, v] : h.store) {
    PutText(p, key);
    PutBool(p, v.isInt);
    if (v.isInt) {
      PutSigned(p, v.i);
    } else {
      PutText(p, v.s);
    }
  }
  return p;
}

// These bytes stand before the first chunk and have no check of their own. Opening and Read both
// start the CRC from them, so the header chunk's check covers them as well.
std::string FileStart() {
  std::string s(kMagic);
  PutU32(s, kFormatVersion);
  return s;
}

// ------------------------------------------------------------------ reading

// Bytes read from the front, every read checked against what is left.
class Cursor {
 public:
  // Only a view is kept, so the bytes must outlive the cursor. A failure stays set once it
  // happens, which lets callers read a row of fields and ask failed() once at the end.
  explicit Cursor(std::string_view bytes) : b_(bytes) {}
  bool empty() const { return pos_ >= b_.size(); }
  std::size_t left() const { return b_.size() - pos_; }
  std::size_t pos() const { return pos_; }
  bool failed() const { return failed_; }
  void Fail() { failed_ = true; }

  std::uint8_t Byte() {
    if (left() < 1) return Fail(), 0;
    return static_cast<std::uint8_t>(b_[pos_++]);
  }
  std::uint64_t Varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (left() < 1) return Fail(), 0;
      const auto c = static_cast<std::uint8_t>(b_[pos_++]);
      // The tenth byte may carry one bit only.
      if (shift == 63 && c > 1) return Fail(), 0;
      v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
      if (!(c & 0x80)) return v;
    }
    return Fail(), 0;
  }
  std::int64_t Signed() {
    const std::uint64_t z = Varint();
    // Undoes PutSigned: 5 gives 2 ^ -1, which is -3.
    return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
  }
  // A signed number that must fit an int.
  int Int() {
    const std::int64_t v = Signed();
    // A number too large fails here instead of being cut down to some other valid-looking int.
    if (v < INT32_MIN || v > INT32_MAX) return Fail(), 0;
    return static_cast<int>(v);
  }
  std::uint32_t U32() {
    if (left() < 4) return Fail(), 0;
    std::uint32_t v = 0;
    // The step through uint8_t matters where char is signed: a byte such as 0x80 would otherwise
    // widen with ones and spoil the higher bytes.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b_[pos_++])) << (8 * i);
    return v;
  }
  std::uint64_t U64() {
    // Two statements fix the order of the reads; within a single expression the compiler could
    // read the high half first.
    const std::uint64_t lo = U32();
    const std::uint64_t hi = U32();
    return lo | (hi << 32);
  }
  double F64() {
    const std::uint64_t v = U64();
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  float F32() {
    const std::uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }
  bool Bool() {
    const std::uint8_t b = Byte();
    // Anything but 0 or 1 is damage, so reading that has slipped out of step with the layout tends
    // to show up here.
    if (b > 1) Fail();
    return b == 1;
  }
  std::string Text() {
    const std::uint64_t n = Varint();
    // The length is compared with what is left before anything is allocated, so a damaged length
    // of many gigabytes fails at once.
    if (failed_ || n > left()) return Fail(), std::string();
    std::string s(b_.substr(pos_, static_cast<std::size_t>(n)));
    pos_ += static_cast<std::size_t>(n);
    return s;
  }
  // The result points into the cursor's bytes and copies nothing.
  std::string_view Take(std::size_t n) {
    if (n > left()) return Fail(), std::string_view();
    auto s = b_.substr(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  std::string_view b_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// Returns the value even when it is out of bounds; the caller finds out through the cursor's
// failed state.
float Coordinate(Cursor& c) {
  const float f = c.F32();
  if (!std::isfinite(f) || std::fabs(f) > kMaxCoordinate) c.Fail();
  return f;
}

Vec3 Point(Cursor& c) {
  Vec3 p;
  p.x = Coordinate(c);
  p.y = Coordinate(c);
  p.z = Coordinate(c);
  return p;
}

std::array<bool, RawInput::kKeys> Keys(Cursor& c) {
  const std::uint8_t m = c.Byte();
  // Bits above the last key can't come from KeyMask, so they count as damage.
  if (m >> RawInput::kKeys) c.Fail();
  std::array<bool, RawInput::kKeys> keys{};
  for (int k = 0; k < RawInput::kKeys; ++k) keys[static_cast<std::size_t>(k)] = (m >> k) & 1;
  return keys;
}

// Expects `in` to hold the input of the frame before: fields whose bit is clear are left as they
// are.
void ReadInputDelta(Cursor& c, RawInput& in) {
  const std::uint8_t mask = c.Byte();
  if (mask & kPointer) in.pointer = Point(c);
  if (mask & kHeld) in.held = c.Bool();
  if (mask & kTouches) {
    in.touches = c.Int();
    if (in.touches < 0 || in.touches > static_cast<int>(kMaxFingers)) c.Fail();
  }
  if (mask & kFingers) {
    const std::uint64_t n = c.Varint();
    // Refused before the list is cleared or filled, so a damaged count can't make it grow.
    if (n > kMaxFingers) return c.Fail();
    in.fingers.clear();
    for (std::uint64_t i = 0; i < n && !c.failed(); ++i) {
      // The id is read in a statement of its own because the order in which call arguments are
      // evaluated is not fixed, and the point lies behind it in the file.
      const int id = c.Int();
      in.fingers.emplace_back(id, Point(c));
    }
  }
  if (mask & kScroll) {
    in.scroll = c.F32();
    if (!std::isfinite(in.scroll) || std::fabs(in.scroll) > 1e6f) c.Fail();
  }
  if (mask & kKeysMask) in.keys = Keys(c);
  if (mask & kKeysHeldMask) in.keysHeld = Keys(c);
  if (mask & kText) in.text = c.Text();
}

// May return false without marking the cursor as failed, so callers must look at the result and
// not only at failed().
bool ReadWeb(Cursor& c, WebEvent& e) {
  const std::uint8_t kind = c.Byte();
  if (kind > 1) return false;
  e = WebEvent{};
  e.reply = kind == 1;
  const std::uint64_t id = c.Varint();
  if (id > UINT32_MAX) return false;
  e.request = static_cast<std::uint32_t>(id);
  if (!e.reply) {
    e.digest = c.U32();
    return !c.failed();
  }
  const std::uint8_t flags = c.Byte();
  // Two flags are defined, so 3 is the largest valid byte.
  if (flags > 3) return false;
  e.atOnce = flags & 1;
  e.networkError = flags & 2;
  e.status = c.Int();
  e.text = c.Text();
  e.error = c.Text();
  return !c.failed();
}

bool ReadHeader(std::string_view payload, Header& h, std::string& error) {
  // The fields up to the store count are read without a test in between; the cursor remembers a
  // failure until it is asked.
  Cursor c(payload);
  h.gameVersion = c.Text();
  h.contentDigest = c.U64();
  h.contentDir = c.Text();
  h.recordedAt = c.Text();
  h.seedGiven = c.Bool();
  h.seed = c.U64();
  h.clockStart = static_cast<std::int64_t>(c.U64());
  h.unixStart = c.F64();
  h.window = c.Bool();
  h.skipTutorial = c.Bool();
  h.location = c.Text();
  h.serverUrl = c.Text();
  h.deviceId = c.Text();
  h.deviceName = c.Text();
  h.deviceModel = c.Text();
  h.storeLostEntries = c.Bool();
  // This count is held against the bytes left before the reserve below: with 30 bytes left, at
  // most 10 entries are accepted.
  const std::uint64_t n = c.Varint();
  // Every entry takes at least three bytes.
  if (c.failed() || n > c.left() / 3) {
    error = "the header is damaged";
    return false;
  }
  h.store.clear();
  h.store.reserve(static_cast<std::size_t>(n));
  for (std::uint64_t i = 0; i < n && !c.failed(); ++i) {
    std::pair<std::string, DevicePrefs::Value> e;
    e.first = c.Text();
    e.second.isInt = c.Bool();
    if (e.second.isInt) {
      e.second.i = c.Int();
    } else {
      e.second.s = c.Text();
    }
    h.store.push_back(std::move(e));
  }
  // Bytes left over mean the payload does not match this layout, which is as much damage as bytes
  // missing.
  if (c.failed() || !c.empty()) {
    error = "the header is damaged";
    return false;
  }
  if (!DateTime::FromBinary(h.clockStart) || !std::isfinite(h.unixStart)) {
    error = "the header's device clock is no date-time";
    return false;
  }
  return true;
}

// Reads the events of one chunk into `out`; false with `error` set.
class EventReader {
 public:
  // One reader must serve all event chunks of a file. The last frame time and checksum live in it,
  // and the Encoder does not start them afresh at a new chunk.
  explicit EventReader(Replay& out) : r_(out) {}

  bool Chunk(std::string_view payload, std::string& error) {
    Cursor c(payload);
    while (!c.empty()) {
      const std::size_t at = c.pos();
      // Both tests are needed: some events return true without looking at the cursor, and a short
      // read shows only in failed(). The damaged event may by then have left a step in the Replay.
      if (!Event(c) || c.failed()) {
        error = "event at byte " + std::to_string(at) + " of an event chunk (after frame " +
                std::to_string(r_.frameTotal) + ") is damaged" + (why_.empty() ? "" : ": " + why_);
        return false;
      }
    }
    return true;
  }

 private:
  bool Event(Cursor& c) {
    const std::uint8_t tag = c.Byte();
    // Tests the top three bits, so only 0x80 to 0x9F are frames; a tag such as 0xA0 ends up as an
    // unknown event.
    if ((tag & 0xE0) == kFrameTag) return FrameEvent(c, tag & 0x1F);
    switch (tag) {
      case kIdleRun: {
        const std::uint64_t n = c.Varint();
        if (n == 0 || r_.frames.empty()) return Why("a run of frames with none before it");
        // Written as a subtraction so that a huge n can't overflow the sum. It relies on
        // frameTotal never passing kMaxFrames, which this test and the one in FrameEvent keep
        // true.
        if (n > kMaxFrames - r_.frameTotal) return Why("too many frames");
        Frame& last = r_.frames.back();
        // A run right after a plain frame lengthens it; after one with its
        // own deep checksum or web events it is a frame of its own.
        if (!last.deep && last.webBegin == last.webEnd && !r_.steps.empty() &&
            r_.steps.back().kind == StepKind::Frame) {
          // A plain frame followed by a run of 5 becomes one entry with count 6 and a single step.
          // If a command came between them, the last step is no Frame and the run gets its own
          // entry, which keeps the order of events.
          last.count += n;
          r_.frameTotal += n;
          return true;
        }
        // The run keeps the time, input and checksum of the frame before it, but not its deep
        // checksum or web events, which belonged to that one frame.
        Frame like = last;
        like.count = n;
        like.deep = false;
        like.deepChecksum = 0;
        like.webBegin = like.webEnd = static_cast<std::uint32_t>(r_.web.size());
        AddFrame(like);
        return true;
      }
      case kCommand:
        r_.commands.push_back(c.Text());
        // The step holds a position in the commands list, whereas the Answer and Pause steps below
        // hold their value directly in the index.
        r_.steps.push_back({StepKind::Command, static_cast<std::uint32_t>(r_.commands.size() - 1)});
        return true;
      case kAnswer:
        r_.steps.push_back({StepKind::Answer, c.U32()});
        return true;
      case kPause:
        r_.steps.push_back({StepKind::Pause, c.Bool() ? 1u : 0u});
        return true;
      case kClock: {
        const double a = c.F64(), b = c.F64();
        if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 1e11 || std::fabs(b) > 1e11)
          return Why("a clock offset out of range");
        r_.clocks.emplace_back(a, b);
        r_.steps.push_back({StepKind::Clock, static_cast<std::uint32_t>(r_.clocks.size() - 1)});
        return true;
      }
      case kRealTimeUp:
        r_.steps.push_back({StepKind::RealTimeUp, 0});
        return true;
      case kWeb: {
        WebEvent e;
        if (!ReadWeb(c, e)) return Why("a web event");
        r_.web.push_back(std::move(e));
        // An event with its own step lies in the same web list as those of frames, but outside the
        // range of any frame.
        r_.steps.push_back({StepKind::Web, static_cast<std::uint32_t>(r_.web.size() - 1)});
        return true;
      }
      default:
        return Why("unknown event");
    }
  }

  bool FrameEvent(Cursor& c, std::uint8_t flags) {
    Frame f;
    // A field whose flag is clear takes the value of the frame before. The new time is stored in
    // dt_ only after its range check.
    f.dt = dt_;
    if (flags & kHasDt) {
      f.dt = c.F64();
      if (!std::isfinite(f.dt) || f.dt < 0 || f.dt > kMaxFrameTime) return Why("a frame time out of range");
      dt_ = f.dt;
    }
    // The first frame builds on input 0, so the Replay must already hold one input when reading
    // starts.
    f.input = r_.frames.empty() ? 0 : r_.frames.back().input;
    if (flags & kHasInput) {
      // Changed on a copy, since earlier frames may still refer to the old entry. Frames without
      // new input share one index, so a long hold costs a single entry.
      RawInput in = r_.inputs[f.input];
      ReadInputDelta(c, in);
      if (c.failed()) return Why("the input");
      r_.inputs.push_back(std::move(in));
      f.input = static_cast<std::uint32_t>(r_.inputs.size() - 1);
    }
    f.checksum = checksum_;
    if (flags & kHasChecksum) f.checksum = checksum_ = c.U32();
    if (flags & kHasDeep) {
      f.deep = true;
      f.deepChecksum = c.U32();
    }
    // The range is half open and starts out empty; webEnd moves on only after the frame's events
    // have been added.
    f.webBegin = f.webEnd = static_cast<std::uint32_t>(r_.web.size());
    if (flags & kHasWeb) {
      const std::uint64_t n = c.Varint();
      // An event takes more than one byte, so a count above the bytes left is surely false. Zero
      // is refused because the Encoder sets the flag only when there are events.
      if (n == 0 || n > c.left()) return Why("the web events");
      for (std::uint64_t i = 0; i < n; ++i) {
        WebEvent e;
        if (!ReadWeb(c, e)) return Why("a web event");
        r_.web.push_back(std::move(e));
      }
      f.webEnd = static_cast<std::uint32_t>(r_.web.size());
    }
    if (r_.frameTotal >= kMaxFrames) return Why("too many frames");
    AddFrame(f);
    return true;
  }

  // Keeps the frame total, the frame list and the step list in agreement. The total grows by
  // count, as one entry can stand for many frames.
  void AddFrame(const Frame& f) {
    r_.frameTotal += f.count;
    r_.frames.push_back(f);
    r_.steps.push_back({StepKind::Frame, static_cast<std::uint32_t>(r_.frames.size() - 1)});
  }
  bool Why(const char* what) {
    why_ = what;
    return false;
  }

  Replay& r_;
  double dt_ = 0;
  std::uint32_t checksum_ = 0;
  std::string why_;
};

// The kind is converted before it is checked, so `end` means something only when this returns
// true.
bool ReadEnd(std::string_view payload, End& end) {
  Cursor c(payload);
  const std::uint8_t kind = c.Byte();
  end.kind = static_cast<EndKind>(kind);
  end.frames = c.Varint();
  end.storeDigest = c.U64();
  end.treeDigest = c.U64();
  return kind <= 2 && !c.failed() && c.empty();
}

}  // namespace

// ------------------------------------------------------------------ Encoder

std::string Encoder::Chunk(char type, const std::string& payload) {
  std::string c;
  c += type;
  PutVarint(c, payload.size());
  c += payload;
  // The CRC goes on from the chunk before and covers type, length and payload. A chunk left out,
  // repeated or moved therefore breaks the check even if its own bytes are intact.
  crc_ = Crc32(c, crc_);
  PutU32(c, crc_);
  return c;
}

// Starts the CRC afresh, so it has to run before any other chunk is made.
std::string Encoder::Opening(const Header& header) {
  std::string out = FileStart();
  crc_ = Crc32(out);
  return out + Chunk('H', HeaderPayload(header));
}

// Writes the frames that were only counted so far. The methods that add another event call it
// first, or those frames would end up behind the event. A single frame is written as a bare tag of
// one byte; a run of 300 takes three bytes.
void Encoder::FlushIdle() {
  if (idleRun_ == 0) return;
  if (idleRun_ == 1) {
    events_ += static_cast<char>(kFrameTag);
  } else {
    events_ += static_cast<char>(kIdleRun);
    PutVarint(events_, idleRun_);
  }
  idleRun_ = 0;
}

void Encoder::AddFrame(double dt, const RawInput& input, std::uint32_t checksum, std::optional<std::uint32_t> deep,
                       const std::vector<WebEvent>& web) {
  std::uint8_t flags = 0;
  // Compares bits, not values: == would take -0.0 for 0.0 and lose the difference, and would find
  // a NaN unequal to itself.
  if (std::memcmp(&dt, &lastDt_, sizeof dt) != 0) flags |= kHasDt;
  if (!(input == lastInput_)) flags |= kHasInput;
  if (checksum != lastChecksum_) flags |= kHasChecksum;
  if (deep) flags |= kHasDeep;
  if (!web.empty()) flags |= kHasWeb;
  // A frame like the last with nothing new only counts; a run of them is
  // one event. The first frame always has its own.
  if (flags == 0 && started_) {
    ++idleRun_;
    return;
  }
  FlushIdle();
  started_ = true;
  // With a new dt and a new checksum the tag is 0x85, followed by eight bytes of time and four of
  // checksum.
  events_ += static_cast<char>(kFrameTag | flags);
  if (flags & kHasDt) PutF64(events_, dt);
  if (flags & kHasInput) PutInputDelta(events_, lastInput_, input);
  if (flags & kHasChecksum) PutU32(events_, checksum);
  if (flags & kHasDeep) PutU32(events_, *deep);
  if (flags & kHasWeb) {
    PutVarint(events_, web.size());
    for (const auto& e : web) PutWeb(events_, e);
  }
  // From here on these are what the next frame is compared with, just as the reader carries them
  // over. The input is copied only when it changed.
  lastDt_ = dt;
  if (flags & kHasInput) lastInput_ = input;
  lastChecksum_ = checksum;
}

void Encoder::AddCommand(std::string_view line) {
  FlushIdle();
  events_ += static_cast<char>(kCommand);
  PutText(events_, line);
}

void Encoder::AddAnswer(std::uint32_t hash) {
  FlushIdle();
  events_ += static_cast<char>(kAnswer);
  PutU32(events_, hash);
}

void Encoder::AddPause(bool paused) {
  FlushIdle();
  events_ += static_cast<char>(kPause);
  PutBool(events_, paused);
}

void Encoder::AddClock(double local, double unixTime) {
  FlushIdle();
  events_ += static_cast<char>(kClock);
  PutF64(events_, local);
  PutF64(events_, unixTime);
}

void Encoder::AddRealTimeUp() {
  FlushIdle();
  events_ += static_cast<char>(kRealTimeUp);
}

void Encoder::AddWeb(const WebEvent& event) {
  FlushIdle();
  events_ += static_cast<char>(kWeb);
  PutWeb(events_, event);
}

// Gives an empty string, not an empty chunk, when nothing was recorded. Only the event buffer is
// cleared; the last input, time and checksum stay, so a later chunk can't be read without those
// before it.
std::string Encoder::TakeChunk() {
  FlushIdle();
  if (events_.empty()) return {};
  std::string c = Chunk('E', events_);
  events_.clear();
  return c;
}

std::string Encoder::EndChunk(const End& end) {
  std::string p;
  p += static_cast<char>(end.kind);
  // Read compares this count with the frames it has rebuilt and refuses the file if they differ.
  PutVarint(p, end.frames);
  PutU64(p, end.storeDigest);
  PutU64(p, end.treeDigest);
  // In this order: each chunk's check continues the one before it.
  std::string out = TakeChunk();
  out += Chunk('Z', p);
  return out;
}

// ------------------------------------------------------------------ Read

ReadStatus Read(std::string_view bytes, Replay& out, std::string& error) {
  // Drops whatever the caller's Replay held. When the result is Cut, the frames of the whole
  // chunks before the cut remain in it.
  out = Replay{};
  if (bytes.size() > kMaxFileBytes) {
    error = "the file is larger than any replay (" + std::to_string(bytes.size()) + " bytes)";
    return ReadStatus::Damaged;
  }
  if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic) {
    error = "not a replay file (it does not start with MCREPLAY)";
    return ReadStatus::Damaged;
  }
  Cursor c(bytes);
  c.Take(kMagic.size());
  const std::uint32_t version = c.U32();
  if (c.failed()) {
    error = "cut short in its first bytes";
    return ReadStatus::Cut;
  }
  if (version != kFormatVersion) {
    error = "a replay of format version " + std::to_string(version) + "; this game reads version " +
            std::to_string(kFormatVersion);
    return ReadStatus::Damaged;
  }
  // Starts from the same bytes as Encoder::Opening: the magic and the version.
  std::uint32_t crc = Crc32(bytes.substr(0, c.pos()));
  EventReader events(out);
  bool header = false;
  int index = 0;
  while (!c.empty()) {
    const std::size_t at = c.pos();
    const std::string where = "chunk " + std::to_string(index) + " (at byte " + std::to_string(at) + ")";
    const char type = static_cast<char>(c.Byte());
    const std::uint64_t length = c.Varint();
    if (c.failed()) {
      error = "cut short inside the head of " + where;
      return ReadStatus::Cut;
    }
    // Tested before 4 is added below; a length close to the 64-bit limit would otherwise wrap
    // round to a small sum and pass.
    if (length > kMaxChunk) {
      error = where + " is damaged: it claims " + std::to_string(length) + " bytes";
      return ReadStatus::Damaged;
    }
    if (length + 4 > c.left()) {
      error = "cut short: " + where + " needs " + std::to_string(length + 4) + " more bytes, the file has " +
              std::to_string(c.left()) + " (its frames up to " + std::to_string(out.frameTotal) + " are whole)";
      return ReadStatus::Cut;
    }
    const std::string_view payload = c.Take(static_cast<std::size_t>(length));
    // Covers the chunk from its type byte to the end of the payload. It must be computed before
    // the stored check is read, since that moves the position on.
    const std::uint32_t expected = Crc32(bytes.substr(at, c.pos() - at), crc);
    if (c.U32() != expected) {
      error = where + " is damaged: its check fails";
      return ReadStatus::Damaged;
    }
    crc = expected;
    ++index;
    if (!header && type != 'H') {
      error = "the file does not start with its header";
      return ReadStatus::Damaged;
    }
    if (type == 'H') {
      if (header) {
        error = where + " is a second header";
        return ReadStatus::Damaged;
      }
      if (!ReadHeader(payload, out.header, error)) return ReadStatus::Damaged;
      header = true;
    } else if (type == 'E') {
      std::string why;
      if (!events.Chunk(payload, why)) {
        error = where + ": " + why;
        return ReadStatus::Damaged;
      }
    } else if (type == 'Z') {
      End end;
      if (!ReadEnd(payload, end)) {
        error = "the end record is damaged";
        return ReadStatus::Damaged;
      }
      // Catches a file whose chunks are sound but whose event stream holds another number of
      // frames than the session counted.
      if (end.frames != out.frameTotal) {
        error = "the end record counts " + std::to_string(end.frames) + " frames; the file holds " +
                std::to_string(out.frameTotal);
        return ReadStatus::Damaged;
      }
      if (!c.empty()) {
        error = std::to_string(c.left()) + " bytes follow the end record";
        return ReadStatus::Damaged;
      }
      out.end = end;
      // The only way to Whole: an end record that agrees with the frames and has nothing behind
      // it.
      return ReadStatus::Whole;
    } else {
      error = where + " is of no known kind";
      return ReadStatus::Damaged;
    }
  }
  // Reached when the bytes run out exactly between two chunks, so all that was read is sound and
  // only the end is absent.
  error = header ? "cut short: the file ends after frame " + std::to_string(out.frameTotal) +
                       " without its end record (the session did not end: a crash or a kill?)"
                 : "cut short before its header";
  return ReadStatus::Cut;
}

// ------------------------------------------------------------------ Encode

std::string Encode(const Replay& r) {
  // Puts all events into one chunk, however many chunks the Replay was read from, so the bytes may
  // differ from the file while the steps stay the same.
  Encoder e;
  std::string out = e.Opening(r.header);
  for (const Step& s : r.steps) {
    switch (s.kind) {
      case StepKind::Frame: {
        const Frame& f = r.frames.at(s.index);
        std::vector<WebEvent> web(r.web.begin() + f.webBegin, r.web.begin() + f.webEnd);
        e.AddFrame(f.dt, r.inputs.at(f.input), f.checksum,
                   f.deep ? std::optional<std::uint32_t>(f.deepChecksum) : std::nullopt, web);
        // AddFrame has written the first frame of the entry, so a count of 6 leaves 5 repeats.
        e.AddRepeats(f.count - 1);
        break;
      }
      case StepKind::Command: e.AddCommand(r.commands.at(s.index)); break;
      case StepKind::Answer: e.AddAnswer(s.index); break;
      case StepKind::Pause: e.AddPause(s.index != 0); break;
      case StepKind::Clock: e.AddClock(r.clocks.at(s.index).first, r.clocks.at(s.index).second); break;
      case StepKind::RealTimeUp: e.AddRealTimeUp(); break;
      case StepKind::Web: e.AddWeb(r.web.at(s.index)); break;
    }
  }
  // EndChunk takes the waiting events itself, so they are written on either path. Without an end
  // record the result reads back as Cut.
  out += r.end ? e.EndChunk(*r.end) : e.TakeChunk();
  return out;
}

std::uint32_t AnswerHash(std::string_view answer) { return Hash64().Add(answer).fold(); }

std::uint32_t RequestDigest(const WebRequest& request) {
  Hash64 h;
  // The line breaks and equals signs keep the parts apart. Form fields go in as they are ordered,
  // so the same fields in another order are hashed as different text.
  h.Add(request.method).Add("\n").Add(request.url);
  for (const auto& [k, v] : request.form) h.Add("\n").Add(k).Add("=").Add(v);
  return h.fold();
}

}  // namespace mc::replay

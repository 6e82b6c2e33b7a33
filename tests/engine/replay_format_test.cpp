// The replay file: what is written reads back the same; a file cut
// anywhere, with any bit flipped, with its chunks moved or with hostile
// values is refused with the reason and never read as whole.
#include "engine/device/replay_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/checksum.h"
#include "engine/device/headless.h"
#include "engine/device/replay_services.h"

namespace mc {
namespace {

using replay::ReadStatus;

// Values are chosen so that a lost or mangled field shows: the flags set here are all true, and
// the store holds a negative integer, a string with commas and a semicolon, and an empty string.
// The round-trip test compares against a second call, so this must return the same header each
// time.
replay::Header SampleHeader() {
  replay::Header h;
  h.gameVersion = "1.4";
  h.contentDigest = 0x0123456789ABCDEFull;
  h.contentDir = "/content";
  h.recordedAt = "2026-12-23 09:00:00";
  h.seedGiven = true;
  h.seed = 42;
  h.clockStart = DateTime::FromCivil(2026, 12, 23, 9, 0, 0, DateTimeKind::Local).ToBinary();
  // A quarter is exact in binary, so the round trip can be compared with plain equality.
  h.unixStart = 1797930000.25;
  h.window = true;
  h.skipTutorial = true;
  h.location = "street";
  h.serverUrl = "https://saves.example/vesperin/";
  h.deviceId = "0123456789abcdef0123456789abcdef";
  h.deviceName = "desk";
  h.deviceModel = "Desktop x86_64";
  h.storeLostEntries = true;
  h.store = {{"Tutorial", {true, -1, ""}}, {"Board", {false, 0, "1,2,bag_1;"}}, {"Empty", {false, 0, ""}}};
  return h;
}

RawInput Pressed(float x, float y) {
  RawInput in;
  in.pointer = {x, y, 0};
  in.held = true;
  return in;
}

// A session's worth of everything the encoder takes, as a recorder writes it.
std::string SampleFile() {
  // The encoder is stateful: Opening comes first, and each later chunk's check continues from the
  // one before, so the pieces must be joined in the order they were taken.
  replay::Encoder e;
  std::string out = e.Opening(SampleHeader());
  RawInput idle;
  // After the frame time and the input come the frame's checksum, an optional deep checksum and
  // the web events that belong to the frame. The next hundred calls repeat the same values, which
  // lets the encoder fold them into this frame's run.
  e.AddFrame(1.0 / 60, idle, 7, std::nullopt, {});
  for (int i = 0; i < 100; ++i) e.AddFrame(1.0 / 60, idle, 7, std::nullopt, {});  // one run
  e.AddCommand("tap GameField/Board/Field/31");
  replay::WebEvent request;
  request.request = 0;
  request.digest = 0xABCD;
  replay::WebEvent reply;
  reply.reply = true;
  reply.request = 0;
  reply.status = 200;
  reply.text = "1797930000\n";
  e.AddFrame(1.0 / 60, Pressed(540, 960), 8, 99u, {request});
  // Closes the first chunk of events. What is added from here on stays in the encoder until
  // EndChunk hands it out together with the end record.
  out += e.TakeChunk();
  RawInput all = Pressed(10, 20);
  all.touches = 2;
  all.fingers = {{0, {1, 2, 0}}, {3, {4, 5, 0}}};
  all.scroll = -1.5f;
  all.keys[static_cast<int>(Key::Space)] = true;
  all.keysHeld[static_cast<int>(Key::Space)] = true;
  all.text = "déjà vu";
  e.AddFrame(0.1, all, 9, std::nullopt, {reply});
  e.AddAnswer(replay::AnswerHash("ok"));
  e.AddPause(true);
  e.AddClock(2.5, -3600);
  // An idle frame straight after one with keys, fingers, scroll and text: it has to read back as
  // an empty input, with nothing carried over from the busy frame.
  e.AddFrame(0.0125, idle, 9, std::nullopt, {});
  e.AddRealTimeUp();
  replay::WebEvent refused;
  refused.reply = true;
  refused.request = 1;
  refused.atOnce = true;
  refused.networkError = true;
  refused.error = "cannot start a web transfer";
  replay::WebEvent second = request;
  second.request = 1;
  // Web events added outside a frame become steps of their own, while those passed to AddFrame are
  // reached through the frame's web range.
  e.AddWeb(second);
  e.AddWeb(refused);
  replay::End end;
  // 101 idle frames, the press, the busy frame and the last idle one make 104. The reader compares
  // this with the frames it has read and refuses the file when they differ.
  end.frames = 104;
  end.storeDigest = 1;
  end.treeDigest = 2;
  return out + e.EndChunk(end);
}

TEST(ReplayFormat, WhatIsWrittenReadsBackTheSame) {
  replay::Replay r;
  std::string error;
  ASSERT_EQ(replay::Read(SampleFile(), r, error), ReadStatus::Whole) << error;
  const replay::Header h = SampleHeader();
  EXPECT_EQ(r.header.gameVersion, h.gameVersion);
  EXPECT_EQ(r.header.contentDigest, h.contentDigest);
  EXPECT_EQ(r.header.seed, 42u);
  EXPECT_EQ(r.header.clockStart, h.clockStart);
  EXPECT_EQ(r.header.unixStart, h.unixStart);
  EXPECT_TRUE(r.header.window && r.header.skipTutorial && r.header.storeLostEntries && r.header.seedGiven);
  EXPECT_EQ(r.header.location, "street");
  EXPECT_EQ(r.header.serverUrl, h.serverUrl);
  ASSERT_EQ(r.header.store.size(), 3u);
  EXPECT_EQ(r.header.store[0].second.i, -1);
  EXPECT_EQ(r.header.store[1].second.s, "1,2,bag_1;");

  EXPECT_EQ(r.frameCount(), 104u);
  using K = replay::StepKind;
  // A step's index depends on its kind: for a frame or a web event it is a position in r.frames or
  // r.web, for an answer it is the hash itself, and for a pause it is 1 when paused. The fixed
  // step numbers used below follow from this list, so a new event in SampleFile shifts them.
  std::vector<K> kinds;
  for (const auto& s : r.steps) kinds.push_back(s.kind);
  // The 101 idle frames are one run.
  EXPECT_EQ(kinds, (std::vector<K>{K::Frame, K::Command, K::Frame, K::Frame, K::Answer, K::Pause, K::Clock, K::Frame,
                                   K::RealTimeUp, K::Web, K::Web}));
  EXPECT_EQ(r.frames[0].count, 101u);
  EXPECT_EQ(r.commands[0], "tap GameField/Board/Field/31");
  const replay::Frame& press = r.frames[r.steps[2].index];
  EXPECT_EQ(r.inputs[press.input], Pressed(540, 960));
  EXPECT_TRUE(press.deep);
  EXPECT_EQ(press.deepChecksum, 99u);
  // The web range is half open, from webBegin up to but not including webEnd, so one request gives
  // a difference of 1.
  ASSERT_EQ(press.webEnd - press.webBegin, 1u);
  EXPECT_EQ(r.web[press.webBegin].digest, 0xABCDu);
  const replay::Frame& busy = r.frames[r.steps[3].index];
  // 0.1 has no exact binary form, so plain equality holds only if the frame time is stored as the
  // full double.
  EXPECT_EQ(busy.dt, 0.1);
  EXPECT_EQ(r.inputs[busy.input].text, "déjà vu");
  EXPECT_EQ(r.inputs[busy.input].fingers.size(), 2u);
  EXPECT_EQ(r.inputs[busy.input].scroll, -1.5f);
  EXPECT_EQ(r.web[busy.webBegin].text, "1797930000\n");
  EXPECT_EQ(r.steps[4].index, replay::AnswerHash("ok"));
  EXPECT_EQ(r.steps[5].index, 1u);
  EXPECT_EQ(r.clocks[0], std::make_pair(2.5, -3600.0));
  const replay::Frame& last = r.frames[r.steps[7].index];
  EXPECT_EQ(r.inputs[last.input], RawInput{});
  EXPECT_EQ(last.checksum, 9u);
  EXPECT_TRUE(r.web[r.steps[10].index].atOnce && r.web[r.steps[10].index].networkError);
  ASSERT_TRUE(r.end);
  EXPECT_EQ(r.end->storeDigest, 1u);

  // Written again from memory, the file reads as the same replay.
  replay::Replay again;
  // The parsed replays are compared and not the bytes, so Encode is free to divide the events into
  // chunks differently from SampleFile.
  ASSERT_EQ(replay::Read(replay::Encode(r), again, error), ReadStatus::Whole) << error;
  EXPECT_EQ(again.steps, r.steps);
  EXPECT_EQ(again.frames, r.frames);
  EXPECT_EQ(again.web, r.web);
  EXPECT_EQ(again.end, r.end);
}

TEST(ReplayFormat, ACutFileIsNeverWhole) {
  const std::string file = SampleFile();
  // Tries every proper prefix, the empty one included. Cuts inside the magic need only be not
  // whole, since so short a file cannot yet be told from some other format.
  for (std::size_t n = 0; n < file.size(); ++n) {
    replay::Replay r;
    std::string error;
    const ReadStatus status = replay::Read(std::string_view(file).substr(0, n), r, error);
    ASSERT_NE(status, ReadStatus::Whole) << n;
    EXPECT_FALSE(error.empty());
    // Past the magic, any cut is a cut; the frames of its whole chunks stay.
    if (n >= replay::kMagic.size()) {
      EXPECT_EQ(status, ReadStatus::Cut) << n << ": " << error;
    }
  }
  replay::Replay r;
  std::string error;
  // This cut falls exactly between two chunks: every check present is right, and only the missing
  // end record tells that the file is incomplete.
  const std::string opening = replay::Encoder().Opening(SampleHeader());
  EXPECT_EQ(replay::Read(opening, r, error), ReadStatus::Cut);
  EXPECT_NE(error.find("without its end record"), std::string::npos) << error;
}

TEST(ReplayFormat, AnyFlippedBitIsCaught) {
  const std::string file = SampleFile();
  for (std::size_t i = 0; i < file.size(); ++i) {
    // Bit 5 turns a chunk type such as 'E' into 'e' and bit 0 turns it into 'D'. Only "not whole"
    // is asserted, because the status may depend on where the flip lands: a changed length can
    // look like a cut, a changed payload fails its check.
    for (int bit : {0, 5}) {
      std::string bad = file;
      bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
      replay::Replay r;
      std::string error;
      ASSERT_NE(replay::Read(bad, r, error), ReadStatus::Whole) << "byte " << i << " bit " << bit;
    }
  }
}

// A file made of raw chunks, each with its chained check.
struct RawFile {
  // Builds the format by hand, independently of the encoder, so that tests can give wrong contents
  // a correct check. The layout is the magic, a four-byte version with the low byte first, then
  // chunks of type, length, payload and check.
  std::string bytes;
  std::uint32_t crc = 0;
  explicit RawFile(std::uint32_t version = replay::kFormatVersion) {
    bytes = std::string(replay::kMagic);
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((version >> (8 * i)) & 0xFF);
    // The chain starts with the magic and the version, so the first chunk's check vouches for them
    // too.
    crc = Crc32(bytes);
  }
  // Seven bits to a byte, lowest first, with the top bit set on all but the last. 300 becomes AC
  // 02: 300 & 7F is 2C, with the top bit AC, and 300 >> 7 is 2.
  static void Varint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
      out += static_cast<char>((v & 0x7F) | 0x80);
      v >>= 7;
    }
    out += static_cast<char>(v);
  }
  // `claimed` writes a length other than the payload's real one; UINT64_MAX means "use the real
  // size". Returns the file itself so that chunks can be chained in one expression.
  RawFile& Chunk(char type, const std::string& payload, std::uint64_t claimed = UINT64_MAX) {
    std::string c(1, type);
    Varint(c, claimed == UINT64_MAX ? payload.size() : claimed);
    c += payload;
    // Runs over type, length and payload, seeded with the previous chunk's check, and is taken
    // before the four check bytes are appended. The result seeds the next chunk, which ties each
    // one to its place in the file.
    crc = Crc32(c, crc);
    for (int i = 0; i < 4; ++i) c += static_cast<char>((crc >> (8 * i)) & 0xFF);
    bytes += c;
    return *this;
  }
  // The header of a real one.
  RawFile& Header() {
    const std::string opening = replay::Encoder().Opening(SampleHeader());
    // Its one chunk: type, length, payload, check.
    std::size_t at = replay::kMagic.size() + 4 + 1, length = 0, shift = 0;
    // Decodes the length varint and stops with `at` on its last byte, so the payload begins at at
    // + 1. The bytes AC 02 give 2C | 2 << 7, which is 300.
    for (;; ++at, shift += 7) {
      const auto b = static_cast<unsigned char>(opening[at]);
      length |= static_cast<std::size_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    // Only the payload is reused: Chunk computes the check anew from this file's own chain, so it
    // also holds for another version or for a second header.
    return Chunk('H', opening.substr(at + 1, length));
  }
};

// Only the frame count varies. The zero bytes are built by count because a "\0" literal would
// convert to an empty string.
std::string End(std::uint64_t frames) {
  std::string p(1, '\0');
  RawFile::Varint(p, frames);
  p += std::string(16, '\0');
  return p;
}

// Copies the bits untouched, so a NaN or a negative time reaches the reader just as given.
std::string F64(double d) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &d, 8);
  return s;
}

TEST(ReplayFormat, HostileFilesAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The high bit marks a frame; bit 0 says a frame time follows and bit 1 says an input follows.
  // The casts are needed because these values do not fit a signed char.
  const char frame = static_cast<char>(0x80);
  const char withDt = static_cast<char>(0x81), withInput = static_cast<char>(0x82);
  // Ten bytes of payload that ask for 2^50 repeats of one frame: the reader has to judge the count
  // before acting on it. The thousand fingers below likewise have no data behind their count.
  std::string hugeRun = std::string(1, frame) + "\x01";
  RawFile::Varint(hugeRun, 1ull << 50);
  std::string manyFingers = std::string(1, withInput) + "\x08";
  RawFile::Varint(manyFingers, 1000);
  // The checks in these files are correct, so it is the contents that get refused. Literals such
  // as "\x02\x7f" "abc" are split because a hex escape would otherwise swallow the letters or
  // digits after it; that one claims 127 bytes and brings 3.
  const Case cases[] = {
      {"another format", RawFile(2).Header().bytes, "format version 2"},
      {"events before the header", RawFile().Chunk('E', std::string(1, frame)).bytes, "does not start with its header"},
      {"two headers", RawFile().Header().Header().bytes, "second header"},
      {"an unknown chunk", RawFile().Header().Chunk('Q', "").bytes, "no known kind"},
      {"a chunk claiming a gigabyte", RawFile().Header().Chunk('E', "", 1ull << 30).bytes, "claims"},
      {"a frame time that is no number",
       RawFile().Header().Chunk('E', withDt + F64(std::numeric_limits<double>::quiet_NaN())).bytes, "frame time"},
      {"a negative frame time", RawFile().Header().Chunk('E', withDt + F64(-1)).bytes, "frame time"},
      {"a run of frames beyond any session", RawFile().Header().Chunk('E', hugeRun).bytes, "too many frames"},
      {"a run with no frame before it", RawFile().Header().Chunk('E', "\x01\x05").bytes, "none before it"},
      {"a thousand fingers", RawFile().Header().Chunk('E', manyFingers).bytes, "the input"},
      {"a command longer than its chunk", RawFile().Header().Chunk('E', "\x02\x7f" "abc").bytes, "damaged"},
      {"an unknown event", RawFile().Header().Chunk('E', "\x40").bytes, "unknown event"},
      {"a web reply with unknown flags", RawFile().Header().Chunk('E', "\x07\x01\x00\x07").bytes, "a web event"},
      {"an end counting other frames",
       RawFile().Header().Chunk('E', std::string(1, frame)).Chunk('Z', End(5)).bytes, "counts 5 frames"},
      {"bytes after the end", RawFile().Header().Chunk('Z', End(0)).bytes + "x", "follow the end record"},
      {"a header cut inside", RawFile().Chunk('H', "\x03" "1.4").bytes, "header is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    replay::Replay r;
    std::string error;
    // Damaged and not Cut, even for the chunk claiming a gigabyte: an ordinary length that runs
    // past the end of the file counts as a cut, an absurd one does not.
    EXPECT_EQ(replay::Read(c.bytes, r, error), ReadStatus::Damaged) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(ReplayFormat, ChunksMovedOrRepeatedFailTheirCheck) {
  // Three event chunks after the header.
  replay::Encoder e;
  std::string head = e.Opening(SampleHeader());
  std::vector<std::string> chunks;
  for (int i = 0; i < 3; ++i) {
    // Position and checksum differ from frame to frame, so no two chunks are alike and no frame
    // joins the run of the one before.
    e.AddFrame(1.0 / 60, Pressed(static_cast<float>(i), 0), static_cast<std::uint32_t>(i), std::nullopt, {});
    chunks.push_back(e.TakeChunk());
  }
  replay::End end;
  end.frames = 3;
  const std::string tail = e.EndChunk(end);
  replay::Replay r;
  std::string error;
  ASSERT_EQ(replay::Read(head + chunks[0] + chunks[1] + chunks[2] + tail, r, error), ReadStatus::Whole) << error;
  // Swapped, repeated and left out. The swap still adds up to three frames, so the count in the
  // end record would not reveal it; the chained check does.
  for (const std::string& bad : {head + chunks[1] + chunks[0] + chunks[2] + tail,
                                 head + chunks[0] + chunks[0] + chunks[1] + chunks[2] + tail,
                                 head + chunks[0] + chunks[2] + tail}) {
    EXPECT_EQ(replay::Read(bad, r, error), ReadStatus::Damaged);
    EXPECT_NE(error.find("its check fails"), std::string::npos) << error;
  }
}

TEST(ReplayServices, TheRecordedWebAnswersTheReplayAlike) {
  // Recorded: three requests answered in one pump (one with no network), in
  // the order they were made.
  auto inner = std::make_unique<HeadlessWeb>();
  // Taken before the move below; the pointer stays good because the recording keeps the object
  // alive.
  HeadlessWeb* server = inner.get();
  server->SetHandler([](const WebRequest& r) -> std::optional<HeadlessWeb::Reply> {
    if (r.url == "down") return std::nullopt;
    return HeadlessWeb::Reply{200, "re " + r.url};
  });
  std::vector<replay::WebEvent> events;
  RecordingWeb recording(std::move(inner), [&](replay::WebEvent e) { events.push_back(std::move(e)); });
  auto a = recording.Get("a");
  auto b = recording.PostForm("b", {{"name", "x"}});
  EXPECT_EQ(recording.inFlight(), 2u);
  auto down = recording.Get("down");
  recording.Pump();
  EXPECT_EQ(recording.inFlight(), 0u);
  // Three requests as they were made, then their three replies in the same order, so events 3 to 5
  // answer requests 0 to 2.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[3].request, 0u);
  EXPECT_EQ(events[3].text, "re a");
  EXPECT_TRUE(events[5].networkError);
  EXPECT_NE(events[0].digest, events[1].digest);

  // Replayed: the same replies reach the same requests, by the same pump.
  struct Source : ReplayWeb::Source {
    std::vector<replay::WebEvent> requests, replies;
    // Looks the request up by its number and accepts it only if the digest agrees too. The comma
    // expression clears atOnce and yields true, and is reached only on a match. Returning false
    // makes ReplayWeb fail the request at once.
    bool TakeRequest(std::uint32_t id, std::uint32_t digest, std::optional<replay::WebEvent>& atOnce) override {
      for (const auto& e : requests)
        if (e.request == id) return e.digest == digest && (atOnce = std::nullopt, true);
      return false;
    }
    // Hands the replies over once and leaves the list empty, so a second pump would find none.
    std::vector<replay::WebEvent> TakeReplies() override { return std::exchange(replies, {}); }
  } source;
  for (const auto& e : events) (e.reply ? source.replies : source.requests).push_back(e);
  ReplayWeb replayed(&source);
  // Requests are numbered as they are made, so these must come in the recorded order to meet their
  // own replies.
  auto a2 = replayed.Get("a");
  auto b2 = replayed.PostForm("b", {{"name", "x"}});
  auto other = replayed.Get("z");  // not the recording's third request
  EXPECT_TRUE(other->done && other->networkError);
  EXPECT_FALSE(a2->done);
  // Delivers all three replies together. The third is for the number that `other` took, which has
  // already failed by now.
  replayed.Pump();
  EXPECT_EQ(a2->text, "re a");
  EXPECT_EQ(b2->text, "re b");
  // Past the recording every request fails at once.
  auto later = replayed.Get("c");
  replayed.Detach();
  EXPECT_TRUE(later->done && later->networkError);
  EXPECT_TRUE(replayed.Get("d")->networkError);
}

TEST(ReplayServices, TheStoreHashFollowsEveryWriteInOrder) {
  auto hashOf = [](const std::vector<std::pair<std::string, int>>& writes) {
    // A new store for each list, so the hashes start from the same state and differ only through
    // the writes.
    TrackedPrefs p(std::make_unique<MemoryPrefs>());
    for (auto& [k, v] : writes) p.SetInt(k, v);
    return p.writeHash();
  };
  EXPECT_EQ(hashOf({{"A", 1}, {"B", 2}}), hashOf({{"A", 1}, {"B", 2}}));
  // Both stores end up holding A = 1 and B = 2, yet the hashes differ: the hash stands for the
  // history of writes, not for the contents.
  EXPECT_NE(hashOf({{"A", 1}, {"B", 2}}), hashOf({{"B", 2}, {"A", 1}}));
  EXPECT_NE(hashOf({{"A", 1}}), hashOf({{"A", 2}}));
  TrackedPrefs p(std::make_unique<MemoryPrefs>());
  EXPECT_FALSE(p.LostEntries());
  p.SetLostEntries(true);
  EXPECT_TRUE(p.LostEntries());
}

}  // namespace
}  // namespace mc

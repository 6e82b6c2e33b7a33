// The device services a session's replay stands between: the store, whose
// writes it follows, and the web, whose replies it keeps while recording
// and hands back while replaying.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/device/platform.h"
#include "engine/device/replay_format.h"

namespace mc {

// A store that keeps a running hash of every write made through it, so two
// runs that wrote the same things in the same order have the same hash.
class TrackedPrefs : public DevicePrefs {
 public:
  explicit TrackedPrefs(std::unique_ptr<DevicePrefs> inner) : inner_(std::move(inner)) {}

  int GetInt(const std::string& key, int def) const override { return inner_->GetInt(key, def); }
  void SetInt(const std::string& key, int value) override;
  std::string GetString(const std::string& key, const std::string& def) const override {
    return inner_->GetString(key, def);
  }
  const std::string* FindString(const std::string& key) const override { return inner_->FindString(key); }
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) const override { return inner_->HasKey(key); }
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  std::vector<std::pair<std::string, Value>> All() const override { return inner_->All(); }
  void Flush() override { inner_->Flush(); }
  bool LostEntries() const override { return lost_ ? *lost_ : inner_->LostEntries(); }

  // A replay says what the recorded store said.
  void SetLostEntries(bool lost) { lost_ = lost; }
  std::uint64_t writeHash() const { return hash_; }
  DevicePrefs& inner() { return *inner_; }

 private:
  void Mix(char op, const std::string& key, std::string_view value);
  std::unique_ptr<DevicePrefs> inner_;
  std::uint64_t hash_ = 0;
  std::optional<bool> lost_;
};

// Passes requests to a real web client and tells `sink` of every request
// made and every reply delivered, as they happen.
class RecordingWeb : public WebClient {
 public:
  using Sink = std::function<void(replay::WebEvent event)>;
  RecordingWeb(std::unique_ptr<WebClient> inner, Sink sink);

  std::shared_ptr<WebRequest> Get(const std::string& url) override;
  std::shared_ptr<WebRequest> PostForm(
      const std::string& url, std::vector<std::pair<std::string, std::string>> fields) override;
  void Pump() override;
  std::size_t inFlight() const override { return outstanding_.size(); }
  std::uint32_t requests() const { return next_; }

 private:
  std::shared_ptr<WebRequest> Made(std::shared_ptr<WebRequest> r);
  void Replied(std::uint32_t id, const WebRequest& r, bool atOnce);

  std::unique_ptr<WebClient> inner_;
  Sink sink_;
  std::uint32_t next_ = 0;
  std::deque<std::pair<std::uint32_t, std::shared_ptr<WebRequest>>> outstanding_;
};

// Answers requests with the replies of a recording, at the frames they came.
class ReplayWeb : public WebClient {
 public:
  class Source {
   public:
    virtual ~Source() = default;
    // The request the game makes now, by its number and digest; a reply
    // given at once, or none. False when the recording has no such request
    // (the runs have parted, or the recording is over).
    virtual bool TakeRequest(std::uint32_t id, std::uint32_t digest, std::optional<replay::WebEvent>& atOnce) = 0;
    // The replies the recording delivered in this frame's pump.
    virtual std::vector<replay::WebEvent> TakeReplies() = 0;
  };
  explicit ReplayWeb(Source* source) : source_(source) {}

  std::shared_ptr<WebRequest> Get(const std::string& url) override;
  std::shared_ptr<WebRequest> PostForm(
      const std::string& url, std::vector<std::pair<std::string, std::string>> fields) override;
  void Pump() override;
  std::size_t inFlight() const override { return outstanding_.size(); }
  std::uint32_t requests() const { return next_; }
  // From now on (the recording is over) every request, and every one still
  // waiting, fails as a network error.
  void Detach();

 private:
  std::shared_ptr<WebRequest> Made(std::shared_ptr<WebRequest> r);
  static void Fill(WebRequest& r, const replay::WebEvent& e);
  static void Fail(WebRequest& r);

  Source* source_;
  std::uint32_t next_ = 0;
  std::deque<std::pair<std::uint32_t, std::shared_ptr<WebRequest>>> outstanding_;
};

}  // namespace mc

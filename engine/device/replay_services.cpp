// The store and web services of recording and replaying.
#include "engine/device/replay_services.h"

#include "engine/core/checksum.h"
#include "engine/core/log.h"

namespace mc {

// ------------------------------------------------------------- TrackedPrefs

void TrackedPrefs::Mix(char op, const std::string& key, std::string_view value) {
  // Folding the old hash in first makes the order of writes count. The zero byte parts key from
  // value, so key "ab" with value "c" hashes other bytes than "a" with "bc"; its length is given
  // because a plain "\0" literal would read as empty.
  Hash64 h;
  h.Add(hash_).Add(std::string_view(&op, 1)).Add(key).Add(std::string_view("\0", 1)).Add(value);
  hash_ = h.value();
}

void TrackedPrefs::SetInt(const std::string& key, int value) {
  // The number is hashed as text, so only the letter keeps SetInt(k, 5) apart from SetString(k,
  // "5").
  Mix('I', key, std::to_string(value));
  inner_->SetInt(key, value);
}

void TrackedPrefs::SetString(const std::string& key, const std::string& value) {
  Mix('S', key, value);
  inner_->SetString(key, value);
}

void TrackedPrefs::DeleteKey(const std::string& key) {
  // The hash follows calls, not effects: deleting a key that is not there still changes it.
  Mix('D', key, {});
  inner_->DeleteKey(key);
}

void TrackedPrefs::DeleteAll() {
  Mix('A', {}, {});
  inner_->DeleteAll();
}

// ------------------------------------------------------------- RecordingWeb

namespace {
// The digest stays 0 in a reply, which is tied to its request by `id` alone.
replay::WebEvent ReplyEvent(std::uint32_t id, const WebRequest& r, bool atOnce) {
  replay::WebEvent e;
  e.reply = true;
  e.request = id;
  e.atOnce = atOnce;
  e.networkError = r.networkError;
  e.status = r.status;
  e.text = r.text;
  e.error = r.error;
  return e;
}
}  // namespace

RecordingWeb::RecordingWeb(std::unique_ptr<WebClient> inner, Sink sink)
    : inner_(std::move(inner)), sink_(std::move(sink)) {}

std::shared_ptr<WebRequest> RecordingWeb::Made(std::shared_ptr<WebRequest> r) {
  // ReplayWeb::Made counts the same way, so numbers agree only while both runs make their requests
  // in the same order.
  const std::uint32_t id = next_++;
  replay::WebEvent e;
  e.request = id;
  e.digest = replay::RequestDigest(*r);
  sink_(std::move(e));
  // A client may refuse a request as it is made (no transfer could start).
  if (r->done) {
    // Kept out of `outstanding_`, or the next Pump would report the same reply again.
    sink_(ReplyEvent(id, *r, true));
  } else {
    outstanding_.emplace_back(id, r);
  }
  return r;
}

std::shared_ptr<WebRequest> RecordingWeb::Get(const std::string& url) { return Made(inner_->Get(url)); }

std::shared_ptr<WebRequest> RecordingWeb::PostForm(
    const std::string& url, std::vector<std::pair<std::string, std::string>> fields) {
  return Made(inner_->PostForm(url, std::move(fields)));
}

void RecordingWeb::Pump() {
  inner_->Pump();
  // In the order they were made: the replay delivers them in the same order.
  for (auto it = outstanding_.begin(); it != outstanding_.end();) {
    // With 3, 4 and 5 waiting and 5 and 3 done, the sink gets 3, then 5, and 4 stays.
    if (it->second->done) {
      sink_(ReplyEvent(it->first, *it->second, false));
      it = outstanding_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------- ReplayWeb

void ReplayWeb::Fill(WebRequest& r, const replay::WebEvent& e) {
  r.networkError = e.networkError;
  r.status = e.status;
  r.text = e.text;
  r.error = e.error;
  r.done = true;
}

void ReplayWeb::Fail(WebRequest& r) {
  r.networkError = true;
  r.error = "the replay holds no reply for this request";
  r.done = true;
}

std::shared_ptr<WebRequest> ReplayWeb::Made(std::shared_ptr<WebRequest> r) {
  const std::uint32_t id = next_++;
  std::optional<replay::WebEvent> atOnce;
  // The number is used up even when the request fails. After Detach there is no source, so a
  // request fails as it is made.
  if (!source_ || !source_->TakeRequest(id, replay::RequestDigest(*r), atOnce)) {
    Fail(*r);
  } else if (atOnce) {
    Fill(*r, *atOnce);
  } else {
    outstanding_.emplace_back(id, r);
  }
  return r;
}

std::shared_ptr<WebRequest> ReplayWeb::Get(const std::string& url) {
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  r->method = "GET";
  return Made(std::move(r));
}

std::shared_ptr<WebRequest> ReplayWeb::PostForm(
    const std::string& url, std::vector<std::pair<std::string, std::string>> fields) {
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  r->method = "POST";
  // The form must be set before Made, which takes the digest from it.
  r->form = std::move(fields);
  return Made(std::move(r));
}

void ReplayWeb::Pump() {
  if (!source_) return;
  for (const replay::WebEvent& e : source_->TakeReplies()) {
    for (auto it = outstanding_.begin(); it != outstanding_.end(); ++it) {
      // A reply whose number is not waiting is dropped.
      if (it->first != e.request) continue;
      Fill(*it->second, e);
      outstanding_.erase(it);
      // The erase invalidates `it`, so the loop must end here.
      break;
    }
  }
}

void ReplayWeb::Detach() {
  source_ = nullptr;
  if (!outstanding_.empty())
    Log::Info("Replay: " + std::to_string(outstanding_.size()) +
              " web requests still waiting fail: the recording is over");
  // Callers share these objects and see the failure there; clearing the list afterwards only drops
  // this side's hold and brings inFlight() to 0.
  for (auto& [id, r] : outstanding_) Fail(*r);
  outstanding_.clear();
}

}  // namespace mc

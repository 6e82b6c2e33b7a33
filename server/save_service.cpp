// save_service.cpp - routing and validation of the save-server requests.
#include "server/save_service.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <memory>

#include "server/form_codec.h"

namespace mc::server {

namespace {

// Must stay lower case, since AddScore compares it with the lower-cased result of MediaType.
constexpr std::string_view kFormType = "application/x-www-form-urlencoded";

// The cast drops the fraction, so 12.9 seconds after the epoch counts as 12.
std::int64_t SystemUnixSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

HttpResponse MethodNotAllowed(std::string_view allowed) {
  HttpResponse response =
      TextResponse(405, "method not allowed here; use " + std::string(allowed));
  // HTTP requires a 405 answer to name the permitted methods in this header.
  response.headers.emplace_back("Allow", std::string(allowed));
  return response;
}

// The media type without parameters, lower-cased: "Application/X-WWW-Form-
// Urlencoded; charset=UTF-8" is still a form.
std::string MediaType(std::string_view contentType) {
  // Without a ';', find gives npos and substr takes the whole text.
  std::string_view type = contentType.substr(0, contentType.find(';'));
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  std::string lower(type);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool HasControlBytes(std::string_view text) {
  // Read as unsigned char, since a signed char would make UTF-8 bytes negative and so below 0x20:
  // 0xC3 is 195 here, but would be -61.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

// `config_` is built from `options_`, not from the moved-from parameter, so `options_` must stay
// declared before it in the class. The storage is held by reference and must outlive the service.
SaveService::SaveService(Storage& storage, ServiceOptions options)
    : storage_(storage), options_(std::move(options)), config_(options_.configPath, options_.log) {
  // Time calls the clock without testing it, and calling an empty std::function throws.
  if (!options_.unixClock) options_.unixClock = SystemUnixSeconds;
}

// Turns the callback form into a blocking call. The thread that has to deliver a deferred answer
// must not call it, or it would wait for itself.
HttpResponse SaveService::Handle(const HttpRequest& request) {
  std::promise<HttpResponse> answered;
  auto answer = answered.get_future();
  HandleAsync(request, [&answered](HttpResponse response) { answered.set_value(std::move(response)); });
  HttpResponse response = answer.get();
  // Callers of this form find the text in `body` alone. It is copied, not moved, because others
  // may hold the shared string.
  if (response.sharedBody) {
    response.body = *response.sharedBody;
    response.sharedBody.reset();
    response.sharedFile.reset();
  }
  return response;
}

void SaveService::HandleAsync(HttpRequest request, Reply reply) {
  // Shared, so that whichever of a failing call and its completion comes
  // first answers, and the other does not answer twice.
  auto once = std::make_shared<std::atomic<bool>>(false);
  // Copies of this function, such as those held by the storage callbacks, share one flag through
  // `once`. exchange returns the old value, so the first call sees false and replies, and a later
  // one sees true and drops its response.
  Reply answer = [once, reply = std::move(reply)](HttpResponse response) {
    if (!once->exchange(true)) reply(std::move(response));
  };
  try {
    // Route gets a reference to a request that ends with this call, so callbacks that run later
    // must not refer to it.
    Route(request, answer);
    return;
  } catch (const std::exception& error) {
    // Out of memory and the like: answer, never take the server down.
    EmitLog(options_.log, std::string("service: request failed: ") + error.what());
  } catch (...) {
    EmitLog(options_.log, "service: request failed");
  }
  answer(TextResponse(500, "internal server error"));
}

void SaveService::Route(HttpRequest& request, Reply& reply) {
  RequestTarget target = SplitTarget(request.target);
  std::string_view endpoint = LastPathSegment(target.path);
  if (endpoint == "getScore.php") {
    if (request.method != "GET") return reply(MethodNotAllowed("GET"));
    return GetScore(target.query, request.arrivedNs, reply);
  }
  if (endpoint == "addScore.php") {
    if (request.method != "POST") return reply(MethodNotAllowed("POST"));
    return AddScore(request, reply);
  }
  if (endpoint == "time.php") {
    if (request.method != "GET") return reply(MethodNotAllowed("GET"));
    return reply(Time());
  }
  reply(TextResponse(404, "unknown path; this server answers getScore.php, addScore.php and time.php"));
}

// Returns the finished refusal, or nullopt when the name is acceptable. The limit counts decoded
// bytes, not characters: by default 256 bytes pass and 257 get a 413.
std::optional<HttpResponse> SaveService::CheckName(const std::string& name) const {
  if (name.empty()) return TextResponse(400, "the field \"name\" is empty");
  if (name.size() > options_.maxNameBytes) {
    return TextResponse(413, "the field \"name\" is longer than " +
                                 std::to_string(options_.maxNameBytes) + " bytes");
  }
  // Control bytes (NUL, line breaks) never occur in a device identifier; they
  // are refused so that no stored name can break a log line or a tool.
  if (HasControlBytes(name)) {
    return TextResponse(400, "the field \"name\" contains control characters");
  }
  return std::nullopt;
}

void SaveService::GetScore(std::string_view query, std::int64_t arrivedNs, Reply& reply) {
  auto fields = ParseForm(query);
  if (!fields) return reply(TextResponse(400, "the query is not valid percent-encoding"));
  auto name = fields->find("name");
  if (name == fields->end()) return reply(TextResponse(400, "the query has no field \"name\""));
  if (auto refused = CheckName(name->second)) return reply(std::move(*refused));

  // Tested before the store is asked, so a record stored under this name would never be served.
  if (name->second == kConfigName) {
    HttpResponse response;
    response.sharedBody = config_.Text();
    return reply(std::move(response));
  }
  // Captures a copy of `reply`, because the reference points into HandleAsync, which may have
  // returned by the time the store answers. A missing record is not a failure and goes out as an
  // empty body.
  storage_.FindAsync(name->second, arrivedNs, [reply](Lookup lookup) {
    if (lookup.status == LookupStatus::Failed) {
      // Not an empty reply: the game would read that as "no cloud copy".
      return reply(TextResponse(500, "storage failure; try again later"));
    }
    HttpResponse response;
    // SqliteStorage fills `shared` when its cache is on, for hits and fresh reads alike, and
    // `data` when it is off. The shared text is passed on without copying it.
    if (lookup.shared) {
      response.sharedBody = std::move(lookup.shared);
      response.sharedFile = std::move(lookup.file);
    } else {
      response.body = std::move(lookup.data);
    }
    reply(std::move(response));
  });
}

void SaveService::AddScore(HttpRequest& request, Reply& reply) {
  if (MediaType(request.contentType) != kFormType) {
    return reply(TextResponse(415, "unsupported content type; send application/x-www-form-urlencoded"));
  }
  // Even fully percent-encoded, fields within their limits take at most three
  // bytes per byte; a larger body is refused before it is decoded.
  std::size_t maxBody = 3 * (options_.maxNameBytes + options_.maxDataBytes) + 64;
  // With the default limits the bound is 3 * (256 + 1048576) + 64 = 3146560 bytes, and a body of
  // exactly that size passes.
  if (request.body.size() > maxBody) {
    return reply(TextResponse(413, "the form body is larger than " + std::to_string(maxBody) + " bytes"));
  }
  auto fields = ParseForm(request.body);
  if (!fields) return reply(TextResponse(400, "the form body is not valid percent-encoding"));
  auto name = fields->find("name");
  if (name == fields->end()) return reply(TextResponse(400, "the form has no field \"name\""));
  auto data = fields->find("data");
  if (data == fields->end()) return reply(TextResponse(400, "the form has no field \"data\""));
  if (auto refused = CheckName(name->second)) return reply(std::move(*refused));
  if (name->second == kConfigName) {
    return reply(TextResponse(403, "the name \"config\" is reserved for the server configuration"));
  }
  // The body bound alone is not enough: 2097152 bytes of data sent without escapes pass it, yet
  // exceed the default limit of 1048576. Empty data is accepted, and its download then looks the
  // same as that of a missing record.
  if (data->second.size() > options_.maxDataBytes) {
    return reply(TextResponse(413, "the field \"data\" is larger than " +
                                       std::to_string(options_.maxDataBytes) + " bytes"));
  }
  // The 200 is sent from the completion, once the store has reported success, not when the upload
  // is handed over.
  storage_.PutAsync(name->second, std::move(data->second), [reply](bool stored) {
    reply(stored ? TextResponse(200, "OK") : TextResponse(500, "storage failure; the upload was not saved"));
  });
}

HttpResponse SaveService::Time() const {
  return TextResponse(200, std::to_string(options_.unixClock()));
}

}  // namespace mc::server

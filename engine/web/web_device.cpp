// Device facts from the browser.
#include "engine/web/web_device.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/log.h"
#include "engine/core/text_util.h"

namespace {

// Returns memory from _malloc that the caller must free. The size is counted in UTF-8 bytes plus
// one for the terminator, since 200 characters can need more than 200 bytes.
EM_JS(char*, mc_device_agent, (), {
  const text = (navigator.userAgent || 'browser').slice(0, 200);
  const n = lengthBytesUTF8(text) + 1;
  const p = _malloc(n);
  stringToUTF8(text, p, n);
  return p;
});

EM_JS(void, mc_device_open, (const char* url), {
  window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
});

// Accepts just the form that RandomHex128 produces; a wrong length or an upper-case digit makes
// LoadOrCreateId generate a new id.
bool IsIdText(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string RandomHex128() {
  unsigned char bytes[16] = {};
  std::FILE* f = std::fopen("/dev/urandom", "rb");
  const bool ok = f && std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes;
  if (f) std::fclose(f);
  // A short read counts as a failure too, and the fallback then refills all 16 bytes.
  if (!ok) {
    std::random_device rd;
    for (auto& b : bytes) b = static_cast<unsigned char>(rd());
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    // The high half comes first, so the byte 0xA7 becomes "a7".
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

}  // namespace

namespace mc {

WebDevice::WebDevice(std::string dataFolder, std::string appVersion)
    : folder_(std::move(dataFolder)), version_(std::move(appVersion)) {
  char* agent = mc_device_agent();
  model_ = agent ? agent : "browser";
  std::free(agent);
  name_ = "browser";
  id_ = LoadOrCreateId();
}

std::string WebDevice::LoadOrCreateId() {
  const std::string path = folder_ + "/" + kIdFileName;
  {
    std::ifstream in(path, std::ios::binary);
    std::string s;
    if (in && std::getline(in, s) && IsIdText(s)) return s;
  }
  std::string id = RandomHex128();
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // The id goes to a temporary file that is then renamed, so an interrupted write does not leave a
  // partial id under the real name.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << id << "\n";
  }
  std::filesystem::rename(temp, path, ec);
  // A failed rename is not fatal: the new id still serves this run, but the next start may not
  // find it.
  if (ec) Log::Warn("Device: cannot keep the device id in " + path + ": " + ec.message());
  return id;
}

bool WebDevice::IsOpenableURL(const std::string& url) {
  const std::string lower = text::ToLower(url);
  if (url.find_first_of("\r\n\t ") != std::string::npos) return false;
  return text::StartsWith(lower, "https://") || text::StartsWith(lower, "http://") ||
         text::StartsWith(lower, "mailto:");
}

void WebDevice::OpenURL(const std::string& url) {
  Log::Info("Open URL " + url);
  if (!IsOpenableURL(url)) {
    Log::Warn("Device: not opening '" + url + "' (only http, https and mailto addresses)");
    return;
  }
  mc_device_open(url.c_str());
}

double WebDevice::UnixNow() { return emscripten_date_now() / 1000.0; }

DateTime WebDevice::Now() const {
  const double now = UnixNow();
  const auto secs = static_cast<std::time_t>(now);
  std::tm local{};
  ::localtime_r(&secs, &local);
  const double sub = now - static_cast<double>(secs);
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 give January 2025.
  DateTime t = DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                   local.tm_min, local.tm_sec, DateTimeKind::Local);
  // The civil fields hold whole seconds, so the fraction is added back in ticks of a ten-millionth
  // of a second: 0.25 s adds 2,500,000.
  return DateTime(t.Ticks() + static_cast<std::int64_t>(sub * 1e7), DateTimeKind::Local);
}

}  // namespace mc

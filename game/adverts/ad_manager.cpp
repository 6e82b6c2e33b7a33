// Advert service without a provider behind it.
#include "game/adverts/ad_manager.h"

#include "engine/core/log.h"

namespace mc {
namespace {
// Keeps each requested placement in one function-local list, created on first use, which
// requests() exposes by reference and ClearRequests() empties.
std::vector<std::string>& Requests() {
  static std::vector<std::string> r;
  return r;
}
}  // namespace

bool AdManager::IsAdReady(const std::string& /*placement*/) { return false; }

void AdManager::ShowAd(const std::string& placement, std::function<void(bool)> ev) {
  Requests().push_back(placement);
  Log::Info("Advert " + placement + " requested: no advert provider");
  // The answer comes before ShowAd returns; calling an empty std::function would throw.
  if (ev) ev(false);
}

const std::vector<std::string>& AdManager::requests() { return Requests(); }
void AdManager::ClearRequests() { Requests().clear(); }

}  // namespace mc

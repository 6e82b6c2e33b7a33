// Shared fixture of the service tests: a headless platform, an engine that
// pumps the web each frame, and a small save server behind HeadlessWeb.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/device/headless.h"
#include "game/services/backend.h"

namespace mc::test {

inline constexpr const char* kBase = "https://saves.test/vesperin/";

// Answers the save-server requests the way the real server does; each
// request kind can be switched to a network error or an HTTP error.
struct FakeServer {
  std::map<std::string, std::string> copies;  // name -> data
  std::string config;
  std::string timeBody = "1766491200";  // 2025-12-23 12:00:00 UTC
  int timeStatus = 200, loadStatus = 200, configStatus = 200, saveStatus = 200;
  bool timeDown = false, loadDown = false, configDown = false, saveDown = false;
  int timeRequests = 0, loadRequests = 0, configRequests = 0;
  std::vector<std::string> uploads;  // "data" of every addScore.php

  std::optional<HeadlessWeb::Reply> Answer(const WebRequest& r) {
    const std::string path = r.url.substr(std::string(kBase).size());
    if (path == "time.php") {
      ++timeRequests;
      if (timeDown) return std::nullopt;
      return HeadlessWeb::Reply{timeStatus, timeBody};
    }
    if (path == "getScore.php?name=config") {
      ++configRequests;
      if (configDown) return std::nullopt;
      return HeadlessWeb::Reply{configStatus, configStatus == 200 ? config : "Internal error=1"};
    }
    if (path.rfind("getScore.php?name=", 0) == 0) {
      ++loadRequests;
      if (loadDown) return std::nullopt;
      if (loadStatus != 200) return HeadlessWeb::Reply{loadStatus, "2.0\nExp=!999\n"};
      auto it = copies.find(path.substr(18));
      return HeadlessWeb::Reply{200, it == copies.end() ? "" : it->second};
    }
    if (path == "addScore.php") {
      if (saveDown) return std::nullopt;
      std::string name, data;
      for (auto& [k, v] : r.form) (k == "name" ? name : data) = v;
      uploads.push_back(data);
      if (saveStatus == 200) copies[name] = data;
      return HeadlessWeb::Reply{saveStatus, ""};
    }
    return HeadlessWeb::Reply{404, "not found"};
  }
};

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearCaptured();
    auto p = std::make_unique<MemoryPrefs>();
    prefs = p.get();
    platform.prefs = std::move(p);
    auto w = std::make_unique<HeadlessWeb>();
    web = w.get();
    platform.web = std::move(w);
    auto d = std::make_unique<HeadlessDevice>();
    device = d.get();
    platform.device = std::move(d);
    auto n = std::make_unique<HeadlessNotifications>();
    notes = n.get();
    platform.notifications = std::move(n);
    auto a = std::make_unique<HeadlessAudio>();
    audio = a.get();
    platform.audio = std::move(a);
    platform.FillHeadless();
    Platform::Set(&platform);
    NewEngine();
    web->SetHandler([this](const WebRequest& r) { return server.Answer(r); });
    Backend::ResetProcessState();
    Backend::SetServerUrl(kBase);
  }

  void TearDown() override {
    engine.reset();
    Platform::Set(nullptr);
    Backend::ResetProcessState();
  }

  // A fresh engine (the old one goes first: engines nest).
  void NewEngine() {
    engine.reset();
    engine = std::make_unique<Engine>();
    engine->AddFramePump([this] { platform.web->Pump(); });
    RegisterScenes(engine->scenes());
  }
  // The application restarting on the same device.
  void NewProcess() {
    NewEngine();
    Backend::ResetProcessState();
  }
  virtual void RegisterScenes(SceneManager&) {}

  // A finished tutorial, so the service keeps the store when it starts.
  void TutorialDone() { prefs->SetInt("Tutorial", -1); }

  // Creates the service object (its first frame comes with the next step).
  Backend* MakeBackend() {
    GameObject* o = GameObject::Create("Backend");
    return o->AddComponent<Backend>();
  }

  // A started service with a server time in force.
  Backend* StartedBackend() {
    Backend* b = MakeBackend();
    Frames(90);
    return b;
  }

  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) engine->Step(dt);
  }
  void Seconds(double s) { engine->Advance(s, 1.0 / 60.0); }

  std::string DeviceText(const std::string& key) { return prefs->GetString(key, "<none>"); }

  Platform platform;
  MemoryPrefs* prefs = nullptr;
  HeadlessWeb* web = nullptr;
  HeadlessDevice* device = nullptr;
  HeadlessNotifications* notes = nullptr;
  HeadlessAudio* audio = nullptr;
  FakeServer server;
  std::unique_ptr<Engine> engine;
};

}  // namespace mc::test

// The build numbers that follow the application version in labels and
// configuration selectors ("1.4.12").
#pragma once

namespace mc {

struct GameVersion {
  static constexpr const char* Android_BuildNumber = "12";
  static constexpr const char* iOS_BuildNumber = "0";
  // The build number of the platform this game runs on.
  static constexpr const char* BuildNumber() { return Android_BuildNumber; }
};

}  // namespace mc

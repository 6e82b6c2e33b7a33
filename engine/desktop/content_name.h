// Names the content hands to the desktop services (pictures, sounds, clips)
// become paths below a content folder; a safe one stays below it.
#pragma once
#include <string>

namespace mc {

// Not empty, not absolute, no "..", no backslash, no NUL byte.
inline bool SafeContentName(const std::string& s) {
  return !s.empty() && s.front() != '/' && s.find("..") == std::string::npos &&
         s.find('\\') == std::string::npos && s.find('\0') == std::string::npos;
}

}  // namespace mc

// Helper of the durability test: writes the preference store in batches,
// forever, until it is killed. Every batch sets "seq" and every key_<i> to
// the batch number and text_<i> to a text made from it, then flushes and
// reports the batch number on standard output. It continues from the
// number it finds, so a store never goes back in time across kills.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/desktop/file_prefs.h"

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  mc::Log::SetEcho(false);
  const int keys = std::atoi(argv[2]);
  mc::FilePrefs prefs(argv[1]);
  for (int seq = prefs.GetInt("seq", 0) + 1;; ++seq) {
    for (int i = 0; i < keys; ++i) {
      prefs.SetInt("key_" + std::to_string(i), seq);
      prefs.SetString("text_" + std::to_string(i), std::string(40 + i % 50, 'a' + seq % 26) +
                                                       "\n" + std::to_string(seq));
    }
    prefs.SetInt("seq", seq);
    prefs.Flush();
    if (prefs.dirty()) return 2;
    std::string ack = std::to_string(seq) + "\n";
    if (::write(STDOUT_FILENO, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) return 3;
  }
}

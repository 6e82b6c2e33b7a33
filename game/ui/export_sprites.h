// Developer tool: when it starts, writes every picture of each named sheet
// into the application's data folder as "<picture>.png". A sheet is a folder
// of content/art holding one PNG per picture, so each file already is the
// picture's rectangle and exporting it is a copy.
#pragma once
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace mc {

class ExportSprites : public ComponentOf<ExportSprites> {
 public:
  std::vector<std::string> sheets;

  // Where the sheets are read and the pictures go; the application sets the
  // data folder (nothing is written while it is empty).
  static void SetFolders(std::string artFolder, std::string dataFolder);

  void Start() override { Export(); }
  // Returns the number of pictures written.
  int Export() const;
};

}  // namespace mc

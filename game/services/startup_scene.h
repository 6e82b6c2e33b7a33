// The start-up scene (build index 0), laid out in code: the
// service object, the text tables, the loading overlay, the two start-up
// windows, the options window with its labels, and the music player.
#pragma once

namespace mc {

class Scene;

// Creates the scene's objects and wires the controllers' references.
void BuildStartupScene(Scene& scene);

}  // namespace mc

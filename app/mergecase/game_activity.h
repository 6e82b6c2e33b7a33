// What the game has under way, for the automation's `settle`: items and
// rewards in flight, windows opening or closing, the board and the bars
// fading, the loading overlay, the dialogue, the new-task banner, cards
// fading out and floating messages. Loops that never end (the tutorial's
// hand, a generator's breathing) are not under way.
#pragma once

namespace mc {

// Adds the game's checks to the automation (once per process).
void RegisterGameActivity();

}  // namespace mc

// The automation's `idle SECONDS`: lets game time pass the quick way while
// nothing is under way, for bots that wait hours for energy.
//
// While anything is under way (what `settle` waits for) the frames are
// 1/60 s. While nothing is, they are up to kLongFrame long: each still runs
// its fixed steps of 0.02 s, its Update and the frame pump, and ends no
// later than the next routine waiting for seconds is due, so energy,
// recharge and event timers, countdowns and routines run as they do in
// frames of 1/60 s (every such rule compares the clocks, which go with the
// frames). A web request answered during the wait gets 1/60 s frames until
// its answer is in.
//
// The first long frame after which the screen has changed (an object
// shown, hidden, made or removed: an energy point's timer gone, a
// generator recharged, a window opened) ends the wait early, so that the
// caller sees it. Answers the game seconds that passed.
#pragma once

namespace mc {

// Adds the command to the automation (once per process).
void RegisterIdleCommand();

}  // namespace mc

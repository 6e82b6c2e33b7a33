#pragma once
// A lower folder reaching back up closes a circle with top.h.
#include "game/top/top.h"

// Game code never includes the real platform implementations.
#include "engine/desktop/sdl_window.h"

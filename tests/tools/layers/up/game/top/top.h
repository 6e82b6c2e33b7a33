#pragma once
#include "game/bottom/bottom.h"

// The om framework: everything a game built on it needs.
#pragma once

#include "win/entry.h"
#include "win/types.h"
#include "win/user.h"

#include "om/shell.h"
#include "om/input.h"
#include "om/display.h"
#include "om/sprites.h"
#include "om/effects.h"
#include "om/text.h"
#include "om/sound.h"
#include "om/midi.h"
#include "om/game.h"

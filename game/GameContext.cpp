/*
 * Defines the one shared instance, starting with null pointers and zeros.
 */
#include "game/GameContext.h"

GameContext gameContext;

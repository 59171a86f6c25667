// What the title and game-over screens share: Start begins a new game.
#pragma once

// On a new press of Start, switches to a new play state, releasing the calling screen and
// its objects. Returns true when it switched: the caller is gone and must return at once.
bool startNewGameOnStart();

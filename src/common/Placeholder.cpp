// Defines one global integer, initialised to zero, and nothing else.
int orvik_game_placeholder = 0;

# Release hardening of the game and its module.

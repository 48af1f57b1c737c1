#pragma once
// Brings the game up and down. Start-up throws Startup_error with the one
// line the player reads when a step fails.

void start_up();
// False when the sound output was left as it was to a frozen sound server,
// whose shut-down would wait on it.
bool shut_down();

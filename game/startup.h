#pragma once
// Brings the game up and down. Start-up throws Startup_error with the one
// line the player reads when a step fails.

void start_up();
void shut_down();

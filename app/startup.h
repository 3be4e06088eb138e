// The program's start-up, frame loop and shut-down.
#pragma once

// Runs Zentrop; returns the process exit code after an orderly shut-down.
// Fatal start-up failures end the process with their own exit codes.
int zentropMain(int argc, char** argv);

// Window size at start-up: 90 % of a video mode, each side multiplied in
// single precision and truncated.
int initialWindowSide(int modeSide);

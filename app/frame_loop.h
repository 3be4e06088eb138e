// The main thread's frame loop, until the window should close or a quit is
// requested. A pass reads the input events first (waiting for one until the
// animation's next step is due), then runs the stepper when a step is due,
// then draws the frame, so what the input changed is drawn in the same
// pass.
#pragma once

void runFrameLoop();

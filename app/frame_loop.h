// The main thread's frame loop: stepper, one frame, input events, until the
// window should close or a quit is requested.
#pragma once

void runFrameLoop();

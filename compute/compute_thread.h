// The compute dispatcher thread: one frame step per wake-up of computeWake.
#pragma once

// Body of the dispatcher thread. Ends when it sees stopCompute.
void computeThread();

// The frame step for the main thread in synchronous mode. The frame is
// computed on a thread of its own while the caller waits for it in short
// slices; between them the caller runs `synchronousFrameWatch`, which looks
// for the window's close request and nothing else, so no other event is
// handled inside a frame.
//
// Once the program is closing (`quitRequested`), a CPU frame is abandoned
// and ends within the pool's check interval; an OpenCL kernel cannot be
// interrupted and is waited for at most `computeThreadsStopLimit`. A frame
// still running after that is left behind: the program must then end
// without destroying what that frame uses.
#pragma once

// Computes the next requested frame as computeFrame(interop) does and
// returns its result; false for a frame left behind.
bool computeFrameWatched(bool interop);

// A frame was left running after the program began to close.
bool synchronousFrameLeftRunning();

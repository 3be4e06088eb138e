// GLFW callbacks of the program's life cycle.
#pragma once

struct GLFWwindow;

// Close request on the main window: sets the flags that end the frame loop
// and the dispatcher, and abandons the CPU frame in progress. The dispatcher
// ends at its next wake-up, which the shut-down after the loop sends at the
// latest.
void windowCloseCallback(GLFWwindow* window);

// While the main thread waits for a synchronous frame (computed on a thread
// of its own): when the window manager has asked to close the main window,
// takes that request (leaving every other event queued) and closes as
// windowCloseCallback does.
void watchForCloseRequest();

// The program is closing: the CPU pool ends the frame in progress within
// milliseconds and computes no further frame. Nothing before the pool exists.
void abandonCpuFrames();

// The window system lost the window's picture (uncovered, resized): the
// next frame is drawn.
void windowRefreshCallback(GLFWwindow* window);

// GLFW error report: "Error: <description>" on standard error.
void errorCallback(int code, const char* description);

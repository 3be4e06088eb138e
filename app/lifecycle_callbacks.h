// GLFW callbacks of the program's life cycle.
#pragma once

struct GLFWwindow;

// Close request on the main window: stop the dispatcher and the frame loop.
void windowCloseCallback(GLFWwindow* window);

// GLFW error report: "Error: <description>" on standard error.
void errorCallback(int code, const char* description);

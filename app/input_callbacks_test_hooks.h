// What the mouse callbacks remember between events (app/input_callbacks.h),
// forgotten so that each test window starts afresh. Included only by
// app/input_callbacks_mouse.cpp and the tests.
#pragma once

// Forgets the pointer position and the sizes the events left: the next
// button event reads them from the main window again.
void forgetInputEvents();

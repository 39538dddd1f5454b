#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace kolbrant {

// The answer to WM_GETOBJECT for a window of our own class: for its client
// area, the system's standard accessible object for the window, but with
// this role (ROLE_SYSTEM_STATICTEXT, ROLE_SYSTEM_PROGRESSBAR), the window's
// text as its name, and value() (if set) as its value, so that screen
// readers know what it is. 0 for any other object asked for.
LRESULT AccessibleObjectAnswer(HWND window, WPARAM wParam, LPARAM lParam, long role,
                               std::function<std::wstring()> value = nullptr);

} // namespace kolbrant

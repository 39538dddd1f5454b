#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace kolbrant {

// Stand-ins for the desktop and the application's small boxes, so that tests
// never wait on a window: each gets what would be shown or opened; empty
// members leave the real desktop and boxes (TApplication::SetDesktopHooks).
struct TDesktopHooks {
    std::function<bool(const std::string& path)> OpenDocument;
    std::function<void(const std::string& title, const std::string& text)> ShowInformation;
    std::function<std::optional<std::string>(const std::string& title, const std::string& initial)>
        AskText;
};

// The error box's text: the error's message with the full stop rule, then,
// where the error names one, the file or folder it concerns as the window
// shows paths (the reports and conf.ini in the working directory), then the
// error's detail, if it has one.
std::string ErrorBoxText(const std::exception& error);

// A box's text as the box shows it: one longer than a box can take in at a
// glance (a path of thousands of letters), elided in the middle to a few
// hundred letters, so that laying it out costs nothing; the box then offers
// the whole text in its details. UTF-8 stays whole letters.
std::string ShownInBox(const std::string& text);

} // namespace kolbrant

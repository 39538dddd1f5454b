#pragma once

#include <stdexcept>
#include <string>

namespace kolbrant {

// A document the desktop could not open with its default program; the path
// (as the window shows paths) travels with it for the error box.
class EDocumentNotOpened : public std::runtime_error {
public:
    explicit EDocumentNotOpened(std::string path)
        : std::runtime_error("Soubor nelze otevřít"), path_(std::move(path)) {}
    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
};

} // namespace kolbrant

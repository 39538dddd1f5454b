#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "TextFile.h"

namespace kolbrant {

// The first line of a text, read through read(buffer, size) (which returns 0
// at the end): its bytes up to the first CR, LF or 0x1A, or to the end. For
// ReadFirstLine of each platform; read's errors pass through. No more than
// mostBytes are read of a line.
std::string FirstLineOf(const std::function<std::size_t(char*, std::size_t)>& read,
                        std::size_t mostBytes);

// Windows: the identity (volume serial number and file index) of an open
// file's HANDLE, or nothing when the system gives none.
std::optional<TFileIdentity> IdentityOfHandle(void* handle);

} // namespace kolbrant

#pragma once

#include <dirent.h>
#include <string>

namespace kolbrant {

// A folder open for reading its entries. Raises EInOutError when it cannot be
// opened or read; an interrupted call is made again.
class TDirectory {
public:
    explicit TDirectory(const std::string& path);
    TDirectory(const TDirectory&) = delete;
    TDirectory& operator=(const TDirectory&) = delete;
    ~TDirectory() { ::closedir(dir_); }

    // The next entry, "." and ".." included, or nullptr at the end.
    const dirent* Next();

    // The folder's descriptor, for calls relative to it (fstatat).
    int Fd() const { return ::dirfd(dir_); }

private:
    DIR* dir_;
};

} // namespace kolbrant

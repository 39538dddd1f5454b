#include "Directory.h"

#include "IoError.h"

#include <cerrno>

namespace kolbrant {

TDirectory::TDirectory(const std::string& path) {
    do
        dir_ = ::opendir(path.c_str());
    while (!dir_ && errno == EINTR);
    if (!dir_) throw IoErrorFromErrno(errno);
}

const dirent* TDirectory::Next() {
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir_);
        if (entry || errno == 0) return entry;
        // An interrupted read of the folder is read again from where it stood.
        if (errno != EINTR) throw IoErrorFromErrno(errno);
    }
}

} // namespace kolbrant

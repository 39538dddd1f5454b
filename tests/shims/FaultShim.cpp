// A fault-injection library for LD_PRELOAD. It counts the calls that touch the
// files under test (those named by a relative path or a path below
// KOLBRANT_FAULT_ROOT, and the descriptors they opened) and makes chosen ones
// fail, transfer less, or raise a signal.
//
//   KOLBRANT_FAULT="write:3:partial,write:4:EIO"   the 3rd counted write writes
//       part of its bytes, the 4th fails with EIO. Kinds: EIO, ENOSPC, EACCES, EAGAIN, EINTR
//       (fail without doing the call; a close is done first, as Linux does),
//       short (a read of half the bytes), partial (a write of half the bytes),
//       SIGINT, SIGTERM, SIGHUP, SIGSTOP (raised, then the call is done),
//       truncate (the file is cut at the read's offset, then the call is done),
//       rewrite (the file is written over in place with the bytes of the file
//       KOLBRANT_FAULT_REWRITE names, as cp does, then the call is done).
//   The call "reread" is a read at an offset inside bytes already read from
//   the same descriptor (it counts as a read too); "readat:OFFSET" is the
//   first read made at that byte offset (pread) of any file under test, with
//   any kind ("readat:393216:EIO").
//   KOLBRANT_FAULT_COUNTS=FILE   writes "NAME COUNT" lines at exit.
//
// Built without sanitizers; in a sanitized program it sits in front of the
// sanitizer's own wrappers (ASAN_OPTIONS=verify_asan_link_order=0).

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum TCall {
    kOpen,
    kFstat,
    kRead,
    kWrite,
    kClose,
    kOpendir,
    kReaddir,
    kFstatat,
    kFtruncate,
    kThread,
    kReread,
    kReadAt,
    kCalls
};
constexpr const char* kCallNames[kCalls] = {"open",      "fstat",   "read",    "write",
                                            "close",     "opendir", "readdir", "fstatat",
                                            "ftruncate", "thread",  "reread",  "readat"};

enum TKind { kFail, kShort, kSignal, kTruncate, kRewrite };

struct TFault {
    TCall Call;
    long Index; // the offset for kReadAt
    TKind Kind;
    int Value; // errno for kFail, signal for kSignal
    bool Done; // a kReadAt fault has been made
};

constexpr int kMaxFaults = 8;
constexpr int kMaxFds = 4096;

TFault faults[kMaxFaults];
int faultCount = 0;
long counts[kCalls];
bool tracked[kMaxFds];
DIR* trackedDirs[16];
const char* root = nullptr;

void ReadPlan() {
    root = std::getenv("KOLBRANT_FAULT_ROOT");
    const char* plan = std::getenv("KOLBRANT_FAULT");
    while (plan && *plan && faultCount < kMaxFaults) {
        char name[16] = {}, kind[16] = {};
        long index = 0;
        int used = 0;
        if (std::sscanf(plan, "%15[a-z]:%ld:%15[A-Za-z]%n", name, &index, kind, &used) != 3) break;
        plan += used + (plan[used] == ',');
        TFault fault{kCalls, index, kFail, 0, false};
        for (int c = 0; c < kCalls; ++c)
            if (std::strcmp(name, kCallNames[c]) == 0) fault.Call = static_cast<TCall>(c);
        const struct {
            const char* Name;
            TKind Kind;
            int Value;
        } kinds[] = {{"EIO", kFail, EIO},           {"ENOSPC", kFail, ENOSPC},
                     {"EACCES", kFail, EACCES},     {"EAGAIN", kFail, EAGAIN},
                     {"EINTR", kFail, EINTR},       {"short", kShort, 0},
                     {"partial", kShort, 0},        {"SIGINT", kSignal, SIGINT},
                     {"SIGTERM", kSignal, SIGTERM}, {"SIGHUP", kSignal, SIGHUP},
                     {"SIGSTOP", kSignal, SIGSTOP}, {"truncate", kTruncate, 0},
                     {"rewrite", kRewrite, 0}};
        for (const auto& k : kinds)
            if (std::strcmp(kind, k.Name) == 0) {
                fault.Kind = k.Kind;
                fault.Value = k.Value;
            }
        if (fault.Call != kCalls) faults[faultCount++] = fault;
    }
}

// The files of a run are read by several threads at once: the plan is read
// once, and counts and tracked descriptors change atomically.
void Setup() {
    static const bool planRead = (ReadPlan(), true);
    (void)planRead;
}

bool InPlay(const char* path) {
    Setup();
    if (!path) return false;
    if (path[0] != '/') return true;
    return root && std::strncmp(path, root, std::strlen(root)) == 0;
}

bool Tracked(int fd) {
    return fd >= 0 && fd < kMaxFds && __atomic_load_n(&tracked[fd], __ATOMIC_SEQ_CST);
}

void Track(int fd, bool on) {
    if (fd >= 0 && fd < kMaxFds) __atomic_store_n(&tracked[fd], on, __ATOMIC_SEQ_CST);
}

// Counts a call and returns the fault planned for it, if any. A signal is
// raised here, before the call is done.
const TFault* Count(TCall call) {
    Setup();
    long index = __atomic_add_fetch(&counts[call], 1, __ATOMIC_SEQ_CST);
    for (int i = 0; i < faultCount; ++i) {
        if (faults[i].Call != call || faults[i].Index != index) continue;
        if (faults[i].Kind == kSignal) {
            std::raise(faults[i].Value);
            return nullptr;
        }
        return &faults[i];
    }
    return nullptr;
}

// The byte ranges read at offsets from each tracked descriptor, to tell a
// read of bytes read before.
struct TRange {
    int Fd;
    off_t Begin, End;
};
constexpr int kMaxRanges = 4096;
TRange ranges[kMaxRanges];
int rangeCount = 0;
pthread_mutex_t rangesLock = PTHREAD_MUTEX_INITIALIZER;

bool ReadBefore(int fd, off_t offset) {
    pthread_mutex_lock(&rangesLock);
    bool found = false;
    for (int i = 0; i < rangeCount && !found; ++i)
        found = ranges[i].Fd == fd && offset >= ranges[i].Begin && offset < ranges[i].End;
    pthread_mutex_unlock(&rangesLock);
    return found;
}

void RecordRead(int fd, off_t offset, ssize_t got) {
    if (got <= 0) return;
    pthread_mutex_lock(&rangesLock);
    if (rangeCount < kMaxRanges) ranges[rangeCount++] = {fd, offset, offset + got};
    pthread_mutex_unlock(&rangesLock);
}

void ForgetReads(int fd) {
    pthread_mutex_lock(&rangesLock);
    for (int i = 0; i < rangeCount; ++i)
        if (ranges[i].Fd == fd) ranges[i] = ranges[--rangeCount], --i;
    pthread_mutex_unlock(&rangesLock);
}

// The fault planned for the first read at this offset, if this is it.
const TFault* AtOffset(off_t offset) {
    for (int i = 0; i < faultCount; ++i)
        if (faults[i].Call == kReadAt && faults[i].Index == offset &&
            !__atomic_exchange_n(&faults[i].Done, true, __ATOMIC_SEQ_CST))
            return &faults[i];
    return nullptr;
}

// Cuts the file open on fd at this length (the descriptor may be read-only).
void TruncateFile(int fd, off_t length) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (::truncate(path, length) != 0) std::abort();
}

#define REAL(name)                                                                                 \
    static auto* real = reinterpret_cast<decltype(&::name)>(::dlsym(RTLD_NEXT, #name))

// Writes the file open on fd over in place, emptied first (O_TRUNC) and then
// given the bytes of KOLBRANT_FAULT_REWRITE, as cp does to a file that exists.
// Made with the real calls, which count nothing.
void RewriteFile(int fd) {
    static auto* realOpen = reinterpret_cast<decltype(&::open)>(::dlsym(RTLD_NEXT, "open"));
    static auto* realRead = reinterpret_cast<decltype(&::read)>(::dlsym(RTLD_NEXT, "read"));
    static auto* realWrite = reinterpret_cast<decltype(&::write)>(::dlsym(RTLD_NEXT, "write"));
    static auto* realClose = reinterpret_cast<decltype(&::close)>(::dlsym(RTLD_NEXT, "close"));
    const char* from = std::getenv("KOLBRANT_FAULT_REWRITE");
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    int in = from ? realOpen(from, O_RDONLY | O_CLOEXEC) : -1;
    int out = realOpen(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (in < 0 || out < 0) std::abort();
    char buffer[65536];
    for (ssize_t got; (got = realRead(in, buffer, sizeof buffer)) != 0;)
        if (got < 0 || realWrite(out, buffer, static_cast<size_t>(got)) != got) std::abort();
    realClose(in);
    realClose(out);
}

int Failed(int error) {
    errno = error;
    return -1;
}

__attribute__((destructor)) void WriteCounts() {
    const char* path = std::getenv("KOLBRANT_FAULT_COUNTS");
    if (!path) return;
    if (FILE* out = std::fopen(path, "w")) {
        for (int c = 0; c < kCalls; ++c)
            std::fprintf(out, "%s %ld\n", kCallNames[c], counts[c]);
        std::fclose(out);
    }
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    REAL(open);
    va_list args;
    va_start(args, flags);
    mode_t mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    bool inPlay = InPlay(path);
    const TFault* fault = inPlay ? Count(kOpen) : nullptr;
    if (fault && fault->Kind == kFail) return Failed(fault->Value);
    int fd = real(path, flags, mode);
    if (inPlay) Track(fd, true);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int mode = va_arg(args, int);
    va_end(args);
    return open(path, flags, mode);
}

int fstat(int fd, struct stat* info) {
    REAL(fstat);
    const TFault* fault = Tracked(fd) ? Count(kFstat) : nullptr;
    if (fault && fault->Kind == kFail) return Failed(fault->Value);
    return real(fd, info);
}

int fstatat(int dirFd, const char* path, struct stat* info, int flags) {
    REAL(fstatat);
    const TFault* fault = Tracked(dirFd) ? Count(kFstatat) : nullptr;
    if (fault && fault->Kind == kFail) return Failed(fault->Value);
    return real(dirFd, path, info, flags);
}

ssize_t read(int fd, void* buffer, size_t size) {
    REAL(read);
    const TFault* fault = Tracked(fd) ? Count(kRead) : nullptr;
    if (fault && fault->Kind == kFail) return Failed(fault->Value);
    if (fault && fault->Kind == kShort && size > 1) size /= 2;
    return real(fd, buffer, size);
}

// Every thread the program starts counts; a failure is returned as
// pthread_create returns it.
int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
    REAL(pthread_create);
    const TFault* fault = Count(kThread);
    if (fault && fault->Kind == kFail) return fault->Value;
    return real(thread, attributes, start, argument);
}

// Reads at an offset count as reads, and those of bytes read before as
// rereads as well.
ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
    REAL(pread);
    if (!Tracked(fd)) return real(fd, buffer, size, offset);
    const TFault* fault = Count(kRead);
    if (ReadBefore(fd, offset)) {
        if (const TFault* reread = Count(kReread)) fault = reread;
    }
    if (const TFault* at = AtOffset(offset)) fault = at;
    if (fault && fault->Kind == kFail) return Failed(fault->Value);
    if (fault && fault->Kind == kShort && size > 1) size /= 2;
    if (fault && fault->Kind == kTruncate) TruncateFile(fd, offset);
    if (fault && fault->Kind == kRewrite) RewriteFile(fd);
    ssize_t got = real(fd, buffer, size, offset);
    RecordRead(fd, offset, got);
    return got;
}

ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
    return pread(fd, buffer, size, offset);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    REAL(write);
    const TFault* fault = Tracked(fd) ? Count(kWrite) : nullptr;
    if (fault && fault->Kind == kFail) return Failed(fault->Value);
    if (fault && fault->Kind == kShort && size > 1) size /= 2;
    return real(fd, buffer, size);
}

int close(int fd) {
    REAL(close);
    if (!Tracked(fd)) return real(fd);
    const TFault* fault = Count(kClose);
    Track(fd, false);
    ForgetReads(fd);
    int result = real(fd);
    // Linux releases the descriptor even when close reports an error.
    if (fault && fault->Kind == kFail) return Failed(fault->Value);
    return result;
}

int ftruncate(int fd, off_t length) {
    REAL(ftruncate);
    const TFault* fault = Tracked(fd) ? Count(kFtruncate) : nullptr;
    if (fault && fault->Kind == kFail) return Failed(fault->Value);
    return real(fd, length);
}

DIR* opendir(const char* path) {
    REAL(opendir);
    bool inPlay = InPlay(path);
    const TFault* fault = inPlay ? Count(kOpendir) : nullptr;
    if (fault && fault->Kind == kFail) {
        errno = fault->Value;
        return nullptr;
    }
    DIR* dir = real(path);
    if (dir && inPlay) {
        Track(::dirfd(dir), true);
        for (DIR*& slot : trackedDirs)
            if (!slot) {
                slot = dir;
                break;
            }
    }
    return dir;
}

struct dirent* readdir(DIR* dir) {
    REAL(readdir);
    bool inPlay = false;
    for (DIR* slot : trackedDirs)
        inPlay = inPlay || slot == dir;
    const TFault* fault = inPlay ? Count(kReaddir) : nullptr;
    if (fault && fault->Kind == kFail) {
        errno = fault->Value;
        return nullptr;
    }
    return real(dir);
}

int closedir(DIR* dir) {
    REAL(closedir);
    for (DIR*& slot : trackedDirs)
        if (slot == dir) {
            Track(::dirfd(dir), false);
            slot = nullptr;
        }
    return real(dir);
}

} // extern "C"

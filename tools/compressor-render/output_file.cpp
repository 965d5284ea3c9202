#include "tools/compressor-render/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

// The temporary file a signal handler must remove: plain storage, written
// before the file exists and cleared after it is gone.
char g_pending[4096];
std::atomic<bool> g_hasPending{false};

std::string failure(const std::string& target, int number) {
    return "cannot write " + target + ": " + std::strerror(number);
}

void setPending(const std::string& path) {
    if (path.size() >= sizeof g_pending) return;
    std::memcpy(g_pending, path.c_str(), path.size() + 1);
    g_hasPending.store(true);
}

// The path with its symbolic links followed to the file they lead to (which
// need not exist yet, as a shell's redirection writes through a dangling
// link). Only the last component is followed: the folders are the folders.
bool followLinks(const std::string& path, std::string& out, int& number) {
    namespace fs = std::filesystem;
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        char buffer[PATH_MAX];
        const ssize_t n = readlink(at.c_str(), buffer, sizeof buffer - 1);
        if (n < 0) {
            if (errno != EINVAL && errno != ENOENT) {
                number = errno;
                return false;
            }
            out = at;  // not a link (or nothing there): this is the file
            return true;
        }
        const fs::path link(std::string(buffer, std::size_t(n)));
        at = link.is_absolute() ? link.string() : (fs::path(at).parent_path() / link).string();
    }
    number = ELOOP;
    return false;
}

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string temporaryName(const std::string& folder) {
    static std::random_device random;
    char name[48];
    std::snprintf(name, sizeof name, ".partial-%ld-%08x", long(getpid()), unsigned(random()));
    return (std::filesystem::path(folder) / name).string();
}

}  // namespace

COutputFile::COutputFile(std::string target) : target_(std::move(target)) {}

COutputFile::~COutputFile() { discard(); }

std::FILE* COutputFile::open(std::string& error) {
    if (target_ == "-") {
        // A duplicate, so that closing the stream leaves descriptor 1 alone.
        const int fd = dup(STDOUT_FILENO);
        std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (!file) {
            error = failure(target_, errno);
            if (fd >= 0) close(fd);
        }
        done_ = true;
        return file;
    }
    struct stat info;
    const bool exists = stat(target_.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        error = failure(target_, EISDIR);
        return nullptr;
    }
    int number = 0;
    if (!followLinks(target_, final_, number)) {
        error = failure(target_, number);
        return nullptr;
    }
    // A target that is no regular file, or one whose name cannot be found
    // from its links (the system's descriptor links: /dev/stdout, /dev/fd/N
    // of a pipe or of a deleted file), is written as it stands.
    struct stat named;
    if (exists && (!S_ISREG(info.st_mode) || stat(final_.c_str(), &named) != 0 ||
                   named.st_dev != info.st_dev || named.st_ino != info.st_ino)) {
        std::FILE* file = std::fopen(target_.c_str(), "wb");
        if (!file) error = failure(target_, errno);
        done_ = true;
        return file;
    }
    if (exists) {
        replacing_ = true;
        mode_ = info.st_mode & 07777;
        owner_ = info.st_uid;
        group_ = info.st_gid;
        if (info.st_nlink > 1)
            notice_ = target_ + " had " + std::to_string(info.st_nlink) +
                      " names (hard links); it was replaced under this name only, the others "
                      "keep the old contents";
    }
    return openTemporary(error);
}

std::FILE* COutputFile::openTemporary(std::string& error) {
    const std::string folder = folderOf(final_);
    int fd = openUnnamed(folder);
    if (fd < 0) fd = openNamed(folder, error);
    if (fd < 0) return nullptr;
    keepIdentity(fd);
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = failure(target_, errno);
        close(fd);
        discard();
    }
    return file;
}

// An unnamed file in the folder, and a second descriptor of it kept for the
// commit (the caller closes the stream's). -1 where there is none to be had.
int COutputFile::openUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
    // Naming it later goes through /proc; without /proc there is no way to.
    if (access("/proc/self/fd", X_OK) != 0) return -1;
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    unnamed_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (unnamed_ < 0) {
        close(fd);
        return -1;
    }
    return fd;
#else
    (void)folder;
    return -1;
#endif
}

int COutputFile::openNamed(const std::string& folder, std::string& error) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string path = temporaryName(folder);
        setPending(path);
        // Created exclusively, with the permissions a new file gets.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int number = errno;
            g_hasPending.store(false);
            if (number == EEXIST) continue;
            error = failure(target_, number);
            return -1;
        }
        temporary_ = path;
        return fd;
    }
    error = failure(target_, EEXIST);
    return -1;
}

// Owner first: changing it may clear the set-user and set-group bits that the
// mode then puts back. What the system does not permit stays as it is.
void COutputFile::keepIdentity(int fd) const {
    if (!replacing_) return;
    if (fchown(fd, owner_, group_) != 0 && fchown(fd, uid_t(-1), group_) != 0) {
        // Not permitted: the file belongs to whoever renders.
    }
    if (fchmod(fd, mode_) != 0) {
        // A file system without modes: the new file keeps the one it got.
    }
}

// Gives the unnamed file a temporary name beside the target (a name cannot
// be linked over an existing file, a rename can).
bool COutputFile::nameUnnamed(std::string& error) {
    const std::string folder = folderOf(final_);
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed_);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string path = temporaryName(folder);
        setPending(path);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = path;
            close(unnamed_);
            unnamed_ = -1;
            return true;
        }
        const int number = errno;
        g_hasPending.store(false);
        if (number == EEXIST) continue;
        error = failure(target_, number);
        return false;
    }
    error = failure(target_, EEXIST);
    return false;
}

bool COutputFile::commit(std::string& error) {
    if (done_) return true;
    if (unnamed_ >= 0 && !nameUnnamed(error)) {
        discard();
        return false;
    }
    if (temporary_.empty()) return true;
    if (std::rename(temporary_.c_str(), final_.c_str()) != 0) {
        error = failure(target_, errno);
        discard();
        return false;
    }
    done_ = true;
    g_hasPending.store(false);
    return true;
}

void COutputFile::discard() {
    if (done_) return;
    done_ = true;
    if (unnamed_ >= 0) close(unnamed_);  // an unnamed file goes with its last descriptor
    unnamed_ = -1;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    g_hasPending.store(false);
}

void COutputFile::discardFromSignal() {
    if (g_hasPending.load()) unlink(g_pending);
}

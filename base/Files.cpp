#include "base/Files.h"

#include "base/Text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#include <io.h>
#include <share.h>
#else
#include <unistd.h>
#endif

namespace base {
namespace fs = std::filesystem;
namespace {

fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string Utf8Of(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

[[noreturn]] void CannotRead(const std::string& path, const std::string& why) {
    throw FileError(path + ": cannot be read (" + why + ")");
}
[[noreturn]] void CannotWrite(const std::string& path, const std::string& why) {
    throw FileError(path + ": cannot be written (" + why + ")");
}

std::string Reason(int error) {
    if (error == ENOENT) return "no such file";
    if (error == EISDIR) return "a folder";
    return std::strerror(error);
}

#ifdef _WIN32
int OpenForReading(const std::string& path) {
    const std::u16string wide = ToUtf16(path);
    int fd = -1;
    _wsopen_s(&fd, reinterpret_cast<const wchar_t*>(wide.c_str()), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0);
    return fd;
}
int OpenExclusive(const std::string& path, int) {
    const std::u16string wide = ToUtf16(path);
    int fd = -1;
    _wsopen_s(&fd, reinterpret_cast<const wchar_t*>(wide.c_str()), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYRW,
              _S_IREAD | _S_IWRITE);
    return fd;
}
using Stat = struct _stat64;
int StatOf(int fd, Stat& st) { return _fstat64(fd, &st); }
int StatOf(const std::string& path, Stat& st) {
    const std::u16string wide = ToUtf16(path);
    return _wstat64(reinterpret_cast<const wchar_t*>(wide.c_str()), &st);
}
long long ReadSome(int fd, char* buffer, std::size_t n) { return _read(fd, buffer, static_cast<unsigned>(n)); }
long long WriteSome(int fd, const char* buffer, std::size_t n) { return _write(fd, buffer, static_cast<unsigned>(n)); }
int Flush(int fd) { return _commit(fd); }
int Close(int fd) { return _close(fd); }
void Remove(const std::string& path) {
    std::error_code ignored;
    fs::remove(PathOf(path), ignored);
}
bool IsRegular(const Stat& st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }
bool IsFolder(const Stat& st) { return (st.st_mode & _S_IFMT) == _S_IFDIR; }
void KeepMode(int, const Stat&) {}
#else
int OpenForReading(const std::string& path) {
    // Without waiting for a writer at a pipe: the type is checked once open.
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
// O_EXCL with O_CREAT never follows a link: a planted one makes it fail.
int OpenExclusive(const std::string& path, int mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}
using Stat = struct stat;
int StatOf(int fd, Stat& st) { return ::fstat(fd, &st); }
int StatOf(const std::string& path, Stat& st) { return ::stat(path.c_str(), &st); }
long long ReadSome(int fd, char* buffer, std::size_t n) { return ::read(fd, buffer, n); }
long long WriteSome(int fd, const char* buffer, std::size_t n) { return ::write(fd, buffer, n); }
int Flush(int fd) { return ::fsync(fd); }
int Close(int fd) { return ::close(fd); }
void Remove(const std::string& path) { ::unlink(path.c_str()); }
bool IsRegular(const Stat& st) { return S_ISREG(st.st_mode); }
bool IsFolder(const Stat& st) { return S_ISDIR(st.st_mode); }
// The replaced file's permission bits (the umask narrowed them at creation)
// and, where we may, its owner.
void KeepMode(int fd, const Stat& st) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* not ours to give away: keep our own */ }
    ::fchmod(fd, st.st_mode & 07777);
}
#endif

bool IsReadOnly(const Stat& st) {
#ifdef _WIN32
    return (st.st_mode & _S_IWRITE) == 0;
#else
    // By the bits, not by access(): a read-only file stays so even for root.
    return (st.st_mode & 0222) == 0;
#endif
}

// The file a path finally names: links followed, each relative one from
// the folder it sits in. A path that names nothing yet is its own target.
std::string FinalTarget(const std::string& path) {
    fs::path target = PathOf(path);
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        const fs::file_status link = fs::symlink_status(target, ec);
        if (ec || !fs::is_symlink(link)) return Utf8Of(target);
        if (hops == 40) CannotWrite(path, "too many levels of links");
        fs::path next = fs::read_symlink(target, ec);
        if (ec) CannotWrite(path, ec.message());
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return std::nullopt;  // times to the second and no file numbers
#else
    Stat st{};
    if (path.empty() || StatOf(path, st) != 0 || !IsRegular(st)) return std::nullopt;
    const auto nanoseconds = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
#endif
}

std::string ReadRegularFile(const std::string& path, std::size_t limit) {
    if (path.empty()) CannotRead("\"\"", "no file named");
    const int fd = OpenForReading(path);
    if (fd < 0) CannotRead(path, Reason(errno));
    struct Closer {
        int fd;
        ~Closer() { Close(fd); }
    } closer{fd};
    Stat st{};
    if (StatOf(fd, st) != 0) CannotRead(path, Reason(errno));
    if (IsFolder(st)) CannotRead(path, "a folder");
    if (!IsRegular(st)) CannotRead(path, "not a regular file");
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit)
        CannotRead(path, "larger than " + SizeText(limit));
#ifndef _WIN32
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    // Read to the limit and one byte past it: a file that grows while it
    // is read is still refused.
    std::string content(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t have = 0;
    char probe = 0;
    for (;;) {
        char* at = have < content.size() ? content.data() + have : &probe;
        const std::size_t room = have < content.size() ? content.size() - have : 1;
        const long long n = ReadSome(fd, at, room);
        if (n < 0) {
            if (errno == EINTR) continue;
            CannotRead(path, Reason(errno));
        }
        if (n == 0) break;
        if (at == &probe) {
            if (content.size() + 1 > limit) CannotRead(path, "larger than " + SizeText(limit));
            content.push_back(probe);
        }
        have += static_cast<std::size_t>(n);
    }
    content.resize(have);
    return content;
}

bool PathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(PathOf(path), ec));
}

void ReplaceFileContent(const std::string& path, const std::string& content) {
    const std::string target = FinalTarget(path);
    Stat existing{};
    const bool exists = StatOf(target, existing) == 0;
    if (!exists && errno != ENOENT) CannotWrite(path, Reason(errno));
    if (exists) {
        if (IsFolder(existing)) CannotWrite(path, "a folder");
        if (!IsRegular(existing)) CannotWrite(path, "not a regular file");
        if (IsReadOnly(existing)) CannotWrite(path, "the file is read-only");
    }

    const fs::path targetPath = PathOf(target);
    const fs::path folder = targetPath.parent_path();
    const std::string stem = (folder.empty() ? std::string() : Utf8Of(folder) + "/") + "." + Utf8Of(targetPath.filename());
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx~", static_cast<unsigned long long>(random()));
        temporary = stem + suffix;
        fd = OpenExclusive(temporary, 0666);
        if (fd < 0 && errno != EEXIST) CannotWrite(path, "no temporary file beside it: " + Reason(errno));
    }
    if (fd < 0) CannotWrite(path, "no temporary file beside it");

    auto fail = [&](const std::string& why) {
        if (fd >= 0) Close(fd);
        Remove(temporary);
        CannotWrite(path, why);
    };
    if (exists) KeepMode(fd, existing);
    for (std::size_t done = 0; done < content.size();) {
        const long long n = WriteSome(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(Reason(n < 0 ? errno : ENOSPC));
        done += static_cast<std::size_t>(n);
    }
    if (Flush(fd) != 0) fail(Reason(errno));
    const int closed = Close(fd);
    fd = -1;
    if (closed != 0) fail(Reason(errno));
    std::error_code ec;
    fs::rename(PathOf(temporary), targetPath, ec);
    if (ec) fail(ec.message());
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
#ifdef _WIN32
    // No inode numbers here: the full paths, without regard to case.
    const fs::path x = fs::weakly_canonical(PathOf(a), ec);
    if (ec) return false;
    const fs::path y = fs::weakly_canonical(PathOf(b), ec);
    if (ec || !fs::exists(x, ec)) return false;
    return EqualsIgnoreCase(Utf8Of(x.lexically_normal()), Utf8Of(y.lexically_normal()));
#else
    Stat x{}, y{};
    if (StatOf(a, x) != 0 || StatOf(b, y) != 0) return false;
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
#endif
}

std::string SizeText(std::size_t bytes) {
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace base

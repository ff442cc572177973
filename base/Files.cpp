/*
 * Reads regular files whole under a size limit and writes files by way of a temporary one renamed
 * into place. Thin wrappers, one set for Windows and one for POSIX, hide descriptors, status and
 * stamps, so the functions below them are written once. ReadRegularFile can hand out a stamp,
 * which ReplaceFileContent takes back to notice a save made in between. ReplaceFileContent and
 * NewFile share the order create, write, flush, close, rename; a failure before the rename removes
 * the temporary and throws FileError. The one piece of shared state is an atomic total of flush
 * time.
 */
#include "base/Files.h"

#include "base/Text.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <io.h>
#include <share.h>
#else
#include <unistd.h>
#endif

namespace base {
namespace fs = std::filesystem;
namespace {

// Going through char8_t makes the path class take the bytes as UTF-8; on Windows a plain char
// string would be read in the system's code page.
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

// Takes the error number as an argument because further library calls may overwrite errno before
// the message is built.
std::string Reason(int error) {
    if (error == ENOENT) return "no such file";
    if (error == EISDIR) return "a folder";
#ifdef ELOOP
    if (error == ELOOP) return "a loop of links";
#endif
    return std::strerror(error);
}

bool IsLink(const std::string& path) {
    std::error_code ec;
    // A failed query leaves a status that is not a symlink, so the answer is then false and ec
    // needs no look.
    return fs::is_symlink(fs::symlink_status(PathOf(path), ec));
}

// Why a path cannot be opened, a dangling link told from a missing file.
std::string OpenReason(const std::string& path, int error) {
    // Opening follows links, so ENOENT on a name that is itself a link means that the link's
    // target is missing.
    if (error == ENOENT && IsLink(path)) return "a link to no file";
    std::error_code ec;
    if (fs::is_directory(PathOf(path), ec)) return "a folder";  // Windows refuses to open one at all
    return Reason(error);
}

#ifdef _WIN32
int OpenForReading(const std::string& path) {
    const std::u16string wide = ToUtf16(path);
    int fd = -1;
    // Binary mode keeps the byte count equal to the file's size; text mode would fold CR LF pairs
    // and stop at a Ctrl-Z. On failure the result is a negative descriptor.
    _wsopen_s(&fd, reinterpret_cast<const wchar_t*>(wide.c_str()), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0);
    return fd;
}
int OpenExclusive(const std::string& path, int) {
    const std::u16string wide = ToUtf16(path);
    int fd = -1;
    // _O_EXCL makes an existing name an error, which CreateTemporary answers with another name.
    // _SH_DENYRW keeps others from opening the file until it is closed.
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
// The file's volume, number, links, size and last write, from its handle.
std::optional<BY_HANDLE_FILE_INFORMATION> InformationOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return info;
}
std::optional<BY_HANDLE_FILE_INFORMATION> InformationOf(const std::string& path) {
    const std::u16string wide = ToUtf16(path);
    // Access 0 asks for the metadata alone, without the right to read the content.
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, which IdentityOf accepts
    // too.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    auto info = InformationOf(handle);
    CloseHandle(handle);
    return info;
}
std::optional<FileStamp> StampFrom(const std::optional<BY_HANDLE_FILE_INFORMATION>& info) {
    if (!info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    // Joins two 32-bit halves: high 1 and low 2 give 4294967298. The high half is widened first,
    // since shifting a 32-bit value by 32 is undefined.
    const auto wide = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
    return FileStamp{info->dwVolumeSerialNumber, wide(info->nFileIndexHigh, info->nFileIndexLow),
                     wide(info->nFileSizeHigh, info->nFileSizeLow),
                     static_cast<std::int64_t>(wide(info->ftLastWriteTime.dwHighDateTime, info->ftLastWriteTime.dwLowDateTime)),
                     0};
}
std::optional<FileStamp> StampOfOpen(int fd, const Stat&) {
    return StampFrom(InformationOf(reinterpret_cast<HANDLE>(_get_osfhandle(fd))));
}
std::optional<FileStamp> StampOfPath(const std::string& path) { return StampFrom(InformationOf(path)); }
unsigned long LinksOf(const std::string& path, const Stat&) {
    const auto info = InformationOf(path);
    return info ? info->nNumberOfLinks : 1;
}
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
    // The owner is set before the mode, because a change of owner can clear the set-user-ID and
    // set-group-ID bits, which the fchmod after it puts back.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* not ours to give away: keep our own */ }
    ::fchmod(fd, st.st_mode & 07777);
}
// One number per moment, so stamps compare directly: 2 seconds and 5 nanoseconds become
// 2000000005. The seconds are widened before the multiplication.
std::int64_t Nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }
std::optional<FileStamp> StampFrom(const Stat& st) {
    if (!IsRegular(st)) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}
std::optional<FileStamp> StampOfOpen(int, const Stat& st) { return StampFrom(st); }
std::optional<FileStamp> StampOfPath(const std::string& path) {
    Stat st{};
    // stat follows links, so this is the stamp of the file a link leads to; a missing file gives
    // nothing, which ReplaceFileContent counts as a change.
    if (path.empty() || StatOf(path, st) != 0) return std::nullopt;
    return StampFrom(st);
}
unsigned long LinksOf(const std::string&, const Stat& st) { return static_cast<unsigned long>(st.st_nlink); }
#endif

// Atomic because outputs may be flushed on several threads at once, all adding to this total.
std::atomic<std::int64_t> flushNanoseconds{0};
int TimedFlush(int fd) {
    const auto start = std::chrono::steady_clock::now();
    const int result = Flush(fd);
    // Added before the result is judged, so the time of a failed flush counts as well.
    flushNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// The same version of a file: the same file, size and last change of its
// content. (A change of its status alone, its permission bits, is no save.)
bool SameVersion(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified == b.modified;
}

// A temporary name beside path's file that nobody takes for it: hidden, and
// ending in neither its extension nor any other a runner reads.
std::string TemporaryStem(const fs::path& file) {
    // For out/report.txt this gives out/.report.txt, to which CreateTemporary adds a dot, 16 hex
    // digits and a tilde. Staying in the same folder matters: a rename cannot cross file systems.
    // A bare file name has no parent, hence no slash is put before it.
    const fs::path folder = file.parent_path();
    return (folder.empty() ? std::string() : Utf8Of(folder) + "/") + "." + Utf8Of(file.filename());
}

// Creates the temporary file exclusively; its name in temporary.
int CreateTemporary(const std::string& path, const fs::path& file, std::string& temporary) {
    const std::string stem = TemporaryStem(file);
    std::random_device seed;
    std::mt19937_64 random(seed());
    // A name already taken is tried again with the next random number, up to 100 times. Other
    // errors, such as a folder that may not be written, would not go away with a new name and end
    // the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        // The suffix takes 18 characters and the closing zero, which fits the 24 of the array.
        std::snprintf(suffix, sizeof suffix, ".%016llx~", static_cast<unsigned long long>(random()));
        temporary = stem + suffix;
        const int fd = OpenExclusive(temporary, 0666);
        if (fd >= 0) return fd;
        // The message names the output the caller asked for, not the temporary, whose name means
        // nothing to a user.
        if (errno != EEXIST) CannotWrite(path, "no temporary file beside it: " + Reason(errno));
    }
    CannotWrite(path, "no temporary file beside it");
}

// Writes until nothing is left, since one call may take just a part: if 6 of 10 bytes go out, the
// next call starts at offset 6 with 4 to go. On failure error holds the reason; on success it is
// left alone. Size 0 succeeds without a write.
bool WriteAll(int fd, const char* data, std::size_t size, int& error) {
    for (std::size_t done = 0; done < size;) {
        const long long n = WriteSome(fd, data + done, size - done);
        // A signal came before a byte was written; the same piece is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk; carrying on
            // instead could loop forever.
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool IsReadOnly(const Stat& st) {
#ifdef _WIN32
    // The write bit is the one checked here, so a file marked read-only is refused before a
    // temporary is created.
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
        // The loop also ends here when the status cannot be had: the name is returned as it
        // stands, and the caller's own status check on it reports the trouble.
        if (ec || !fs::is_symlink(link)) return Utf8Of(target);
        // Up to 40 links are followed; a 41st is refused. This is what ends a circle such as a to
        // b to a.
        if (hops == 40) CannotWrite(path, "too many levels of links");
        fs::path next = fs::read_symlink(target, ec);
        if (ec) CannotWrite(path, ec.message());
        // A relative link counts from its own folder, not from the working directory: /data/cur
        // holding v2/list.txt leads to /data/v2/list.txt.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
#ifdef _WIN32
    (void)path;
    return std::nullopt;  // times to the second and no file numbers
#else
    return StampOfPath(path);
#endif
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
#ifdef _WIN32
    // Unlike a stamp, an identity is given for a folder as well; the attributes are not looked at.
    const auto info = InformationOf(path);
    if (!info) return std::nullopt;
    return FileIdentity{info->dwVolumeSerialNumber, (std::uint64_t{info->nFileIndexHigh} << 32) | info->nFileIndexLow};
#else
    Stat st{};
    if (path.empty() || StatOf(path, st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
#endif
}

std::string ReadRegularFile(const std::string& path, std::size_t limit, std::optional<FileStamp>* stamp) {
    if (path.empty()) CannotRead("\"\"", "no file named");
    const int fd = OpenForReading(path);
    if (fd < 0) CannotRead(path, OpenReason(path, errno));
    // CannotRead leaves by throwing from many places below; the destructor closes the descriptor
    // on each of those ways and on the normal return.
    struct Closer {
        int fd;
        ~Closer() { Close(fd); }
    } closer{fd};
    Stat st{};
    if (StatOf(fd, st) != 0) CannotRead(path, Reason(errno));
    // POSIX opens a folder for reading without complaint, so it has to be recognised from its
    // status here.
    if (IsFolder(st)) CannotRead(path, "a folder");
    if (!IsRegular(st)) CannotRead(path, "not a regular file");
    // The sign is checked first, because a negative size cast to unsigned would become a huge
    // number. The limit itself is allowed.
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
        // Fills the buffer first, then asks for single bytes in probe. With size and limit both
        // 10, ten bytes land in content and the eleventh read should meet the end; if it brings a
        // byte, 11 exceeds the limit and the file is refused. With size 4 and limit 10, a file
        // grown to 6 gains two bytes by push_back.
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
        // Must follow the push_back: content and have then grow together by one, so the next turn
        // uses probe again.
        have += static_cast<std::size_t>(n);
    }
    // Cuts off the unread zero bytes when the file shrank while being read.
    content.resize(have);
    // On POSIX the stamp comes from the status taken before the first read, so a write during the
    // reading can still show as a difference when the stamp is compared later.
    if (stamp) *stamp = StampOfOpen(fd, st);
    return content;
}

bool PathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(PathOf(path), ec));
}

void ReplaceFileContent(const std::string& path, const std::string& content, const std::optional<FileStamp>& read) {
    // From here on the work is done on the target, so the rename replaces the file and not the
    // link. Messages keep naming the path the caller gave.
    const std::string target = FinalTarget(path);
    Stat existing{};
    const bool exists = StatOf(target, existing) == 0;
    // ENOENT means a new file is to be made; with another error it is unknown what is there, so
    // nothing is touched.
    if (!exists && errno != ENOENT) CannotWrite(path, Reason(errno));
    if (exists) {
        if (IsFolder(existing)) CannotWrite(path, "a folder");
        if (!IsRegular(existing)) CannotWrite(path, "not a regular file");
        // A rename on POSIX asks for rights on the folder, not on the file it replaces, so without
        // this check a read-only file would be replaced.
        if (IsReadOnly(existing)) CannotWrite(path, "the file is read-only");
        if (const unsigned long links = LinksOf(target, existing); links > 1)
            CannotWrite(path, "the file has " + std::to_string(links) +
                                  " names (hard links), which replacing it would part; it keeps its content");
    }
    // Without a stamp there is nothing to compare and the answer is false. With one, a file that
    // has vanished or is no longer regular counts as changed.
    const auto changedSinceRead = [&] {
        if (!read) return false;
        const std::optional<FileStamp> now = StampOfPath(target);
        return !now || !SameVersion(*now, *read);
    };
    if (changedSinceRead())
        CannotWrite(path, "it changed after it was read, so another save would be lost; it keeps the other save");

    const fs::path targetPath = PathOf(target);
    std::string temporary;
    int fd = CreateTemporary(path, targetPath, temporary);
    // Closes before removing, since Windows does not delete a file opened without delete sharing.
    // It throws, so no code after a call to it runs.
    auto fail = [&](const std::string& why) {
        if (fd >= 0) Close(fd);
        Remove(temporary);
        CannotWrite(path, why);
    };
    // Done while the temporary is still empty, so the content is not written under the wider
    // permissions of its creation.
    if (exists) KeepMode(fd, existing);
    int error = 0;
    if (!WriteAll(fd, content.data(), content.size(), error)) fail(Reason(error));
    // The content must reach the disk before the rename; otherwise a crash could leave the name
    // pointing at a file whose data was never stored.
    if (TimedFlush(fd) != 0) fail(Reason(errno));
    const int closed = Close(fd);
    // Set before the result is checked, so that fail does not close the same descriptor twice.
    fd = -1;
    if (closed != 0) fail(Reason(errno));
    // Checked again at the last moment: a save made while this one was written.
    if (changedSinceRead())
        fail("it changed after it was read, so another save would be lost; it keeps the other save");
    std::error_code ec;
    // On POSIX the name switches in one step: whoever opens it gets the old content or the new,
    // never a mixture.
    fs::rename(PathOf(temporary), targetPath, ec);
    if (ec) fail(ec.message());
}

// Collects output in 64 KiB pieces and passes each full one to WriteAll. The descriptor belongs to
// NewFile, which closes it; this type has no destructor of its own for that.
struct NewFile::Buffer : std::streambuf {
    int fd = -1;
    int error = 0;
    char data[1 << 16];
    Buffer() { setp(data, data + sizeof data); }
    bool Drain() {
        // Counted before setp moves the write position back to the start; the bytes themselves
        // stay in data until WriteAll has taken them.
        const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        setp(data, data + sizeof data);
        // The first error sticks: later output is dropped instead of being written after a gap,
        // and Commit can still report the original reason.
        if (error) return false;
        return WriteAll(fd, data, n, error);
    }
    // Called when the buffer is full: it is emptied, and the character that did not fit becomes
    // the first of the next piece. An eof as argument asks for the emptying alone.
    int overflow(int c) override {
        if (!Drain()) return traits_type::eof();
        if (c != traits_type::eof()) {
            *pptr() = static_cast<char>(c);
            pbump(1);
        }
        // Turns an eof argument into some other value, because returning eof would tell the stream
        // that the write failed.
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }
};

NewFile::NewFile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) CannotWrite("\"\"", "no file named");
    const fs::path file = PathOf(path_);
    std::error_code ec;
    // Asks about the name itself without following it, so a link is seen as a link, even one that
    // leads to a regular file.
    const fs::file_status status = fs::symlink_status(file, ec);
    if (fs::is_symlink(status)) CannotWrite(path_, "a link; an output is never written through one");
    if (fs::is_directory(status)) CannotWrite(path_, "a folder");
    if (fs::exists(status) && !fs::is_regular_file(status)) CannotWrite(path_, "not a regular file");
    buffer_ = std::make_unique<Buffer>();
    // Created after the refusals above: a constructor that throws gets no destructor call, so at
    // that point there must be no temporary to remove. An existing regular file stays untouched
    // until Commit.
    buffer_->fd = CreateTemporary(path_, file, temporary_);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
}

NewFile::~NewFile() {
    // Once committed, the temporary's name is gone and the descriptor closed. Otherwise what is
    // still buffered is dropped, not written. The stream is declared after the buffer and so
    // destroyed before it, as it points into it.
    if (committed_) return;
    if (buffer_ && buffer_->fd >= 0) Close(buffer_->fd);
    Remove(temporary_);
}

// Call it once, after the last write to the stream: it closes the descriptor, and a second call
// would have none to flush.
void NewFile::Commit() {
    auto fail = [&](const std::string& why) {
        if (buffer_->fd >= 0) Close(buffer_->fd);
        buffer_->fd = -1;
        Remove(temporary_);
        CannotWrite(path_, why);
    };
    // The flush sends the last partial piece through sync. The buffer's error number is preferred
    // as the reason; a stream that failed without one is reported as EIO.
    if (!stream_->flush() || buffer_->error) fail(Reason(buffer_->error ? buffer_->error : EIO));
    if (TimedFlush(buffer_->fd) != 0) fail(Reason(errno));
    const int closed = Close(buffer_->fd);
    // Marks the descriptor as closed for both fail and the destructor.
    buffer_->fd = -1;
    if (closed != 0) fail(Reason(errno));
    // What was put at the name meanwhile is not written through either.
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(PathOf(path_), ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        Remove(temporary_);
        CannotWrite(path_, fs::is_symlink(status) ? "a link; an output is never written through one" : "not a regular file");
    }
    fs::rename(PathOf(temporary_), PathOf(path_), ec);
    if (ec) {
        Remove(temporary_);
        CannotWrite(path_, ec.message());
    }
    // Set last: if an exception leaves earlier, the destructor still sees an uncommitted file and
    // removes the temporary.
    committed_ = true;
}

void WriteNewFile(const std::string& path, const std::string& content) {
    NewFile file(path);
    // A failed write does not throw here; it marks the stream, and Commit turns that into a
    // FileError.
    file.Stream().write(content.data(), static_cast<std::streamsize>(content.size()));
    file.Commit();
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
#ifdef _WIN32
    // No inode numbers here: the full paths, without regard to case.
    const fs::path x = fs::weakly_canonical(PathOf(a), ec);
    if (ec) return false;
    const fs::path y = fs::weakly_canonical(PathOf(b), ec);
    // weakly_canonical accepts names of missing files, so without this check two equal names of no
    // file would count as one file.
    if (ec || !fs::exists(x, ec)) return false;
    return EqualsIgnoreCase(Utf8Of(x.lexically_normal()), Utf8Of(y.lexically_normal()));
#else
    Stat x{}, y{};
    if (StatOf(a, x) != 0 || StatOf(b, y) != 0) return false;
    // File numbers are unique just within one device, so both have to match.
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
#endif
}

std::string SizeText(std::size_t bytes) {
    // Whole multiples read better in MiB: 2097152 becomes 2 MiB, while 1500 stays 1500 bytes.
    // Nothing is rounded, so the stated limit is exact; 0 comes out as 0 MiB.
    if (bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::int64_t FlushNanoseconds() { return flushNanoseconds.load(); }

}  // namespace base

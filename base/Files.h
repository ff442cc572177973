// Reading the runners' input files and replacing their output files, so
// that a device, a pipe or an endless file is never read, a planted link is
// never followed into another file, and a file is never left half-written.
// Paths are UTF-8.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace base {

// "PATH: cannot be read (not a regular file)", "PATH: cannot be written (...)".
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What tells one version of a regular file from another: which file it is,
// its size and when it last changed (to the nanosecond). Equal stamps: the
// same content, as far as the file system can tell.
struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0;  // nanoseconds
    bool operator==(const FileStamp&) const = default;
};
// The whole content of a regular file of at most limit bytes; a device, a
// pipe, a folder or a larger file is refused without reading it (and
// without waiting for a writer). With stamp, the stamp of the very file
// read (where the file system can tell versions apart).
std::string ReadRegularFile(const std::string& path, std::size_t limit, std::optional<FileStamp>* stamp = nullptr);

// The stamp of the regular file at path (links followed); nothing for
// anything else, or where the file system cannot tell versions apart.
std::optional<FileStamp> StampOf(const std::string& path);

// Which file a path names (links followed): its device and file number.
// Nothing when it names no file.
struct FileIdentity {
    std::uint64_t device = 0, file = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const std::string& path);

// Whether anything is at path (a link counts, even a dangling one).
bool PathExists(const std::string& path);

// Replaces the content of the file at path: through a uniquely named
// temporary file in the same folder, created exclusively (never through a
// link), flushed to disk and renamed over the file. A path that is a link
// writes the link's target and keeps the link. The file's permission bits
// are kept. Refuses a read-only file, anything that is not a regular file,
// a file of several names (hard links: the rename would part them, and
// writing in place could be cut half-way) and, given read, a file that is no
// longer the version read (someone else saved it meanwhile); on failure the
// file keeps its content and no temporary is left.
void ReplaceFileContent(const std::string& path, const std::string& content,
                        const std::optional<FileStamp>& read = std::nullopt);

// An output made whole under its name or not at all: written to a uniquely
// named temporary file in its folder (created exclusively, never through a
// link, and not ending as the output does), flushed to disk and renamed into
// place by Commit. A name that exists and is not a regular file (a link, a
// pipe, a device, a folder) is refused at once, never written through or
// waited on. Destroyed uncommitted, it leaves nothing.
class NewFile {
public:
    explicit NewFile(std::string path);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    std::ostream& Stream() { return *stream_; }
    const std::string& Path() const { return path_; }
    // Throws FileError naming the path when anything was not written.
    void Commit();

private:
    struct Buffer;
    std::string path_, temporary_;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    bool committed_ = false;
};
// A NewFile of content, committed.
void WriteNewFile(const std::string& path, const std::string& content);

// The time every thread of the process has spent so far flushing outputs to
// disk, in nanoseconds (for the bench's account of a batch).
std::int64_t FlushNanoseconds();

// Whether the two paths name one existing file (through links too).
bool SameFile(const std::string& a, const std::string& b);

// The size limit of the runners' inputs, as said in their messages.
std::string SizeText(std::size_t bytes);

}  // namespace base

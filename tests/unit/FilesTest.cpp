// Reading inputs and replacing outputs: what is refused, and that a
// replaced file keeps what it should and nothing else is touched.
#include "base/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test works in an empty folder of its own. Many tests end by counting its entries, which
// shows whether a temporary file stayed behind.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates test programs that run side by side.
        dir = fs::temp_directory_path() / ("symprops-files-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string At(const char* name) const { return (dir / name).string(); }
    static std::string Read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Directory iteration leaves out only the . and .. entries, so hidden files and links without
    // a target count as well.
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    fs::path dir;
};

// Each refusal must come as a FileError giving the path as it was passed and the reason. The pipe
// must be recognised before it is opened for an ordinary read, or the test would hang.
TEST_F(Files, ReadRefusesWhatIsNotASmallRegularFile) {
    std::ofstream(At("big")) << std::string(2000, 'x');
    ::mkfifo(At("pipe").c_str(), 0600);  // no writer: reading it would wait for ever
    // A link may be made before its target exists. This one points to a name that is never
    // created, the next two point to each other.
    fs::create_symlink(At("missing"), dir / "dangling");
    fs::create_symlink(At("loop2"), dir / "loop1");
    fs::create_symlink(At("loop1"), dir / "loop2");
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {At("missing"), "(no such file)"},
        {dir.string(), "(a folder)"},
        {At("pipe"), "(not a regular file)"},
        {"/dev/zero", "(not a regular file)"},
        {At("big"), "(larger than 1000 bytes)"},
        {At("dangling"), "(a link to no file)"},
        {At("loop1"), "(a loop of links)"},
    };
    for (const auto& c : cases) {
        try {
            base::ReadRegularFile(c.path, 1000);
            // Records the failure without leaving the function, so the rest of the rows still run.
            ADD_FAILURE() << c.path << " was read";
        } catch (const base::FileError& e) {
            EXPECT_EQ(std::string(e.what()), c.path + ": cannot be read " + c.why);
        }
    }
    // The same 2000 bytes that were refused under a limit of 1000 are read under one of 2000: a
    // file exactly as large as the limit is accepted.
    EXPECT_EQ(base::ReadRegularFile(At("big"), 2000), std::string(2000, 'x'));
}

// A file put in place of another would otherwise have the bits it was created with, so those of
// the old file must be carried over, here read and write for the owner and read for the group.
TEST_F(Files, ReplaceKeepsThePermissionBitsAndLeavesNoTemporary) {
    std::ofstream(At("a.sym")) << "old";
    fs::permissions(At("a.sym"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    base::ReplaceFileContent(At("a.sym"), "new");
    EXPECT_EQ(Read(At("a.sym")), "new");
    EXPECT_EQ(fs::status(At("a.sym")).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(Files, ReplaceWritesThroughALinkAndKeepsIt) {
    fs::create_directory(dir / "real");
    std::ofstream(At("real/a.sym")) << "old";
    // The target is relative and so counts from the folder of the link, not from the current one.
    // Renaming a new file over the link's own name would turn the link into a plain file and leave
    // real/a.sym with the old text.
    fs::create_symlink("real/a.sym", dir / "link.sym");
    base::ReplaceFileContent(At("link.sym"), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link.sym"));
    EXPECT_EQ(Read(At("real/a.sym")), "new");
}

TEST_F(Files, APlantedLinkAtTheOldTemporaryNameIsNotFollowed) {
    std::ofstream(At("a.sym")) << "old";
    std::ofstream(At("victim")) << "keep";
    // Two names that a temporary file for a.sym might plausibly have are already taken by links to
    // another file. Opening either for writing would put the new text into victim, so the
    // replacement must use a name of its own.
    fs::create_symlink(At("victim"), dir / "a.sym.saving");
    fs::create_symlink(At("victim"), dir / "a.sym.tmp");
    base::ReplaceFileContent(At("a.sym"), "new");
    EXPECT_EQ(Read(At("a.sym")), "new");
    EXPECT_EQ(Read(At("victim")), "keep");
}

// Each target is refused for its own reason and with the full message. For the last one the folder
// is missing, so the failure comes when the temporary file is to be made beside the target.
TEST_F(Files, ReplaceRefusesReadOnlyFilesAndWhatIsNotARegularFile) {
    std::ofstream(At("ro.sym")) << "old";
    fs::permissions(At("ro.sym"), fs::perms::owner_read);
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {At("ro.sym"), "(the file is read-only)"},
        {dir.string(), "(a folder)"},
        {"/dev/null", "(not a regular file)"},
        {At("no-folder/a.sym"), "(no temporary file beside it: no such file)"},
    };
    for (const auto& c : cases) {
        try {
            base::ReplaceFileContent(c.path, "new");
            ADD_FAILURE() << c.path << " was written";
        } catch (const base::FileError& e) {
            EXPECT_EQ(std::string(e.what()), c.path + ": cannot be written " + c.why);
        }
    }
    EXPECT_EQ(Read(At("ro.sym")), "old");
    // Just ro.sym: a refusal leaves no temporary file either.
    EXPECT_EQ(Entries(), 1u);
}

// The two files hold the same text, so the false result for a and b shows that identity is
// compared and not content. A missing file gives false instead of an error.
TEST_F(Files, SameFileSeesThroughLinksAndOtherSpellings) {
    std::ofstream(At("a")) << "x";
    std::ofstream(At("b")) << "x";
    fs::create_symlink(At("a"), dir / "l");
    EXPECT_TRUE(base::SameFile(At("a"), At("l")));
    EXPECT_TRUE(base::SameFile(At("a"), (dir / "." / "a").string()));
    EXPECT_FALSE(base::SameFile(At("a"), At("b")));
    EXPECT_FALSE(base::SameFile(At("a"), At("missing")));
}

// Two hard links are two names of one file. Renaming a new file over a.sym would split them and
// leave b.sym with the old text, so the replacement is refused.
TEST_F(Files, AFileOfSeveralNamesIsRefusedAndStaysOneFile) {
    std::ofstream(At("a.sym")) << "old";
    fs::create_hard_link(dir / "a.sym", dir / "b.sym");
    try {
        base::ReplaceFileContent(At("a.sym"), "new");
        ADD_FAILURE() << "written";
    } catch (const base::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("a.sym: cannot be written (the file has 2 names (hard links)"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Read(At("a.sym")), "old");
    // Still two names on one file, so the pair was not split.
    EXPECT_EQ(fs::hard_link_count(dir / "b.sym"), 2u);
    EXPECT_EQ(Entries(), 2u);
}

// The stamp taken while reading is handed back when writing, and the write goes ahead only if the
// file still matches it. Otherwise a save made by another program in between would be lost.
TEST_F(Files, AFileSavedByAnotherSinceItWasReadIsNotReplaced) {
    std::ofstream(At("a.sym")) << "read";
    std::optional<base::FileStamp> stamp;
    EXPECT_EQ(base::ReadRegularFile(At("a.sym"), 100, &stamp), "read");
    ASSERT_TRUE(stamp);
    // Another program's save: a new file renamed over it, or the same file rewritten.
    const auto saveBy = [&](bool rename) {
        // A rename puts a different file under the same name, while the other branch keeps the
        // file and changes its content. The stamp has to notice both ways of saving.
        if (rename) {
            std::ofstream(At("other")) << "other's save";
            fs::rename(dir / "other", dir / "a.sym");
        } else {
            std::ofstream(At("a.sym"), std::ios::trunc) << "other's rewrite";
        }
    };
    for (const bool rename : {true, false}) {
        saveBy(rename);
        try {
            base::ReplaceFileContent(At("a.sym"), "ours", stamp);
            ADD_FAILURE() << "the other save was lost";
        } catch (const base::FileError& e) {
            EXPECT_NE(std::string(e.what()).find("changed after it was read"), std::string::npos) << e.what();
        }
        EXPECT_NE(Read(At("a.sym")), "ours");
        EXPECT_EQ(Entries(), 1u);
    }
    // The version read, unchanged, is replaced.
    std::optional<base::FileStamp> now;
    // Read again for the stamp alone; the text is not needed. With a stamp of the present content
    // the replacement goes through.
    base::ReadRegularFile(At("a.sym"), 100, &now);
    base::ReplaceFileContent(At("a.sym"), "ours", now);
    EXPECT_EQ(Read(At("a.sym")), "ours");
}

// The output is written to a temporary file, and Commit gives it its real name. If the object is
// destroyed without Commit, the temporary goes away and the name never appears.
TEST_F(Files, ANewFileAppearsWholeUnderItsNameOrNotAtAll) {
    {
        base::NewFile file(At("a.sym.log"));
        file.Stream() << "line\n";
        // Meanwhile only a temporary that no one takes for the output.
        ASSERT_EQ(Entries(), 1u);
        // The assertion above found a single entry, so the first one the iterator gives is the
        // temporary.
        const std::string name = fs::directory_iterator(dir)->path().filename().string();
        EXPECT_EQ(name.front(), '.');
        // The search starts four characters before the end, so it finds .log only as the ending.
        // The name may contain it further forward.
        EXPECT_EQ(name.find(".log", name.size() - 4), std::string::npos) << name;
        EXPECT_EQ(name.find(".sym", name.size() - 4), std::string::npos) << name;
        file.Commit();
    }
    EXPECT_EQ(Read(At("a.sym.log")), "line\n");
    EXPECT_EQ(Entries(), 1u);
    {
        base::NewFile cut(At("b.log"));
        cut.Stream() << "half";
    }  // never committed: a session cut short
    EXPECT_FALSE(fs::exists(dir / "b.log"));
    EXPECT_EQ(Entries(), 1u);
    base::WriteNewFile(At("a.sym.log"), "again");  // an existing regular file is replaced
    EXPECT_EQ(Read(At("a.sym.log")), "again");
}

// A new output is stricter than ReplaceFileContent, which follows a link to its file: here a link
// is refused whether or not its target exists.
TEST_F(Files, ANewFileIsNeverWrittenThroughALinkAPipeOrAFolder) {
    std::ofstream(At("victim")) << "keep";
    fs::create_symlink(At("victim"), dir / "link.log");
    fs::create_symlink(At("nowhere"), dir / "dangling.log");
    ::mkfifo(At("pipe.log").c_str(), 0600);  // opening it for writing would wait for a reader
    fs::create_directory(dir / "folder.log");
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"link.log", "(a link; an output is never written through one)"},
        {"dangling.log", "(a link; an output is never written through one)"},
        {"pipe.log", "(not a regular file)"},
        {"folder.log", "(a folder)"},
    };
    for (const auto& c : cases) {
        try {
            base::WriteNewFile(At(c.name), "new");
            ADD_FAILURE() << c.name << " was written";
        } catch (const base::FileError& e) {
            EXPECT_EQ(std::string(e.what()), At(c.name) + ": cannot be written " + c.why);
        }
    }
    EXPECT_EQ(Read(At("victim")), "keep");
    // Opening the dangling link for writing would have created this file.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    // The victim, two links, the pipe and the folder: what the test made itself, and nothing more.
    EXPECT_EQ(Entries(), 5u);
}

}  // namespace

// Reading inputs and replacing outputs: what is refused, and that a
// replaced file keeps what it should and nothing else is touched.
#include "base/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override {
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
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    fs::path dir;
};

TEST_F(Files, ReadRefusesWhatIsNotASmallRegularFile) {
    std::ofstream(At("big")) << std::string(2000, 'x');
    ::mkfifo(At("pipe").c_str(), 0600);  // no writer: reading it would wait for ever
    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {At("missing"), "(no such file)"},
        {dir.string(), "(a folder)"},
        {At("pipe"), "(not a regular file)"},
        {"/dev/zero", "(not a regular file)"},
        {At("big"), "(larger than 1000 bytes)"},
    };
    for (const auto& c : cases) {
        try {
            base::ReadRegularFile(c.path, 1000);
            ADD_FAILURE() << c.path << " was read";
        } catch (const base::FileError& e) {
            EXPECT_EQ(std::string(e.what()), c.path + ": cannot be read " + c.why);
        }
    }
    EXPECT_EQ(base::ReadRegularFile(At("big"), 2000), std::string(2000, 'x'));
}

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
    fs::create_symlink("real/a.sym", dir / "link.sym");
    base::ReplaceFileContent(At("link.sym"), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link.sym"));
    EXPECT_EQ(Read(At("real/a.sym")), "new");
}

TEST_F(Files, APlantedLinkAtTheOldTemporaryNameIsNotFollowed) {
    std::ofstream(At("a.sym")) << "old";
    std::ofstream(At("victim")) << "keep";
    fs::create_symlink(At("victim"), dir / "a.sym.saving");
    fs::create_symlink(At("victim"), dir / "a.sym.tmp");
    base::ReplaceFileContent(At("a.sym"), "new");
    EXPECT_EQ(Read(At("a.sym")), "new");
    EXPECT_EQ(Read(At("victim")), "keep");
}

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
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(Files, SameFileSeesThroughLinksAndOtherSpellings) {
    std::ofstream(At("a")) << "x";
    std::ofstream(At("b")) << "x";
    fs::create_symlink(At("a"), dir / "l");
    EXPECT_TRUE(base::SameFile(At("a"), At("l")));
    EXPECT_TRUE(base::SameFile(At("a"), (dir / "." / "a").string()));
    EXPECT_FALSE(base::SameFile(At("a"), At("b")));
    EXPECT_FALSE(base::SameFile(At("a"), At("missing")));
}

}  // namespace

/*
 * Runs the folder lookup, the atomic file writes and the one-copy lock against the real file
 * system. The tests that write files or take locks do so in fresh folders of their own. The lookup
 * test also replaces environment variables, so that the settings of the user running it do not
 * decide the result. The interrupted save runs in a child process, because it ends by killing the
 * process that makes it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/single_instance.h"
#include "tests/support/files.h"
#include "tests/support/scoped_env.h"

namespace fs = std::filesystem;
using namespace platform;
using testing_support::FreshFolder;
using testing_support::ScopedEnv;

TEST(Folders, ProgramFolderIsTheFolderOfTheRunningExecutable) {
    const fs::path folder = ProgramFolder();
    EXPECT_TRUE(FolderExists(folder));
    // This is the file name of the test executable itself, so renaming that program means changing
    // this line.
    EXPECT_TRUE(FileExists(folder / "test_platform"));
    EXPECT_EQ(WithoutTrailingSeparator("/a/b//"), "/a/b");
    // The root keeps its separator; without it the path would be empty.
    EXPECT_EQ(WithoutTrailingSeparator("/"), "/");
}

// Candidates are added from the weakest to the strongest while the weaker ones stay in place, so
// each new result proves precedence and not just presence.
TEST(Folders, DesktopFollowsUserDirsThenDesktopThenHome) {
    const fs::path home = FreshFolder("home");
    ScopedEnv h("HOME", home.string());
    ScopedEnv x("XDG_CONFIG_HOME", "");
    EXPECT_EQ(DesktopFolder(), home);

    fs::create_directories(home / "Desktop");
    EXPECT_EQ(DesktopFolder(), home / "Desktop");

    fs::create_directories(home / ".config");
    fs::create_directories(home / "デスクトップ");
    // The unnamed stream is destroyed at the end of the statement, so the text is on file before
    // DesktopFolder reads it.
    std::ofstream(home / ".config/user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n";
    EXPECT_EQ(DesktopFolder(), home / "デスクトップ");

    // A configured folder that does not exist falls back.
    std::ofstream(home / ".config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/gone\"\n";
    EXPECT_EQ(DesktopFolder(), home / "Desktop");
}

TEST(FileIo, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries) {
    const fs::path dir = FreshFolder("io");
    const fs::path file = dir / "f.dat";
    ASSERT_TRUE(WriteFileAtomically(file, std::string(1000, 'x')));
    // Five bytes over a thousand: a write into the old file without truncation would leave its
    // tail behind.
    ASSERT_TRUE(WriteFileAtomically(file, "short"));
    EXPECT_EQ(ReadFileBytes(file, 100).value(), "short");
    EXPECT_EQ(ReadFileBytes(file, 3).value(), "sho");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // A missing parent folder is not created; the write reports failure.
    EXPECT_FALSE(WriteFileAtomically(dir / "missing" / "f.dat", "x"));
    EXPECT_FALSE(ReadFileBytes(dir / "nothing", 10).has_value());
    EXPECT_FALSE(ReadFileBytes(dir, 10).has_value());  // a folder is not a file
}

namespace {

// Saves as a process whose files may not grow beyond limit bytes, without a core file.
void SaveUnderAFileSizeLimit(const fs::path& file, rlim_t limit, const std::string& bytes) {
    // SIGXFSZ dumps core by default, hence the core limit of zero.
    const rlimit no_core{0, 0};
    const rlimit size{limit, limit};
    setrlimit(RLIMIT_CORE, &no_core);
    // This lowers the hard limit too, which an ordinary process cannot raise again, so call this
    // function only in a child process.
    setrlimit(RLIMIT_FSIZE, &size);
    (void)WriteFileAtomically(file, bytes);
}

}  // namespace

TEST(FileIoDeathTest, ASaveKilledHalfwayLeavesTheOldFileAndAHiddenTemporaryThatIsRemovedLater) {
    const fs::path dir = FreshFolder("io-killed");
    const fs::path file = dir / "config.dat";
    ASSERT_TRUE(WriteFileAtomically(file, "old"));
    std::ofstream(dir / "config.dat.backup") << "the user's copy";
    // The file size limit kills the writer (SIGXFSZ) in the middle of its temporary file.
    EXPECT_EXIT(SaveUnderAFileSizeLimit(file, 4096, std::string(100000, 'n')),
                testing::KilledBySignal(SIGXFSZ), "");
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        left.push_back(e.path().filename().string());
    }
    // The old file, the user's copy and the temporary.
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(ReadFileBytes(file, 100).value(), "old");
    const auto temporary =
        std::find_if(left.begin(), left.end(), [](const std::string& n) { return n[0] == '.'; });
    ASSERT_NE(temporary, left.end());
    // The write is cut at the limit, 4096 of 100000 bytes, before the temporary could replace the
    // old file.
    EXPECT_EQ(fs::file_size(dir / *temporary), 4096u);

    // Takes the path of the real file, not of the temporary. The user's copy shares the config.dat
    // prefix and must survive.
    RemoveUnfinishedWrites(file);
    EXPECT_FALSE(fs::exists(dir / *temporary));
    EXPECT_EQ(ReadFileBytes(file, 100).value(), "old");
    EXPECT_EQ(ReadFileBytes(dir / "config.dat.backup", 100).value(), "the user's copy");
}

TEST(SingleInstance, OneCopyPerProgramFolder) {
    const fs::path a = FreshFolder("instance-a");
    const fs::path b = FreshFolder("instance-b");
    SingleInstance first(a);
    ASSERT_TRUE(first.Acquired());
    // Each unnamed object lives only for its own statement, while first holds its lock to the end
    // of the test. Both are in one process, so a lock that belongs to the process as a whole would
    // not refuse the second.
    EXPECT_FALSE(SingleInstance(a).Acquired());
    EXPECT_FALSE(SingleInstance(a / "." / "").Acquired());  // the same folder, spelt otherwise
    EXPECT_TRUE(SingleInstance(b).Acquired());
}

TEST(SingleInstance, TheLockGoesWithItsHolder) {
    const fs::path a = FreshFolder("instance-c");
    { SingleInstance first(a); }
    // The block above has already destroyed first, and its destructor must have let go of the lock
    // for this to succeed.
    EXPECT_TRUE(SingleInstance(a).Acquired());
}

// Folders in which a new file fails for a known reason, made for real, with the reason a message
// must give: a read-only folder (a read-only bind mount for root, whom file modes do not stop; a
// folder without write permission otherwise), a full file system (a small tmpfs, root only), a
// missing folder, a file where the folder should be, a name too long for the file system, and a
// folder that exists but takes no new file (/proc). What cannot be made here is left out and
// named in `skipped`; the mounts are undone when the object goes.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

struct FailingFolder {
    std::string what;
    std::filesystem::path folder;
    std::string reason;
    bool refuses_folders = false;  // an existing folder in which no folder can be made either
};

class FailingFolders {
  public:
    explicit FailingFolders(const std::filesystem::path& root) {
        namespace fs = std::filesystem;
        const fs::path read_only = root / "read-only";
        fs::create_directories(read_only);
        if (geteuid() != 0) {
            chmod(read_only.c_str(), 0555);
            cases_.push_back(
                {"a folder without write permission", read_only, "書き込む権限がありません", true});
        } else if (Mount(read_only.c_str(), read_only.c_str(), nullptr, MS_BIND, nullptr) &&
                   ::mount(nullptr, read_only.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) ==
                       0) {
            cases_.push_back({"a read-only mount", read_only, "読み取り専用の場所です", true});
        } else {
            skipped.push_back("a read-only mount (mounting is not allowed here)");
        }

        const fs::path full = root / "full";
        fs::create_directories(full);
        if (geteuid() == 0 && Mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k")) {
            std::ofstream(full / "filler") << std::string(1 << 20, 'x');
            cases_.push_back({"a full file system", full, "ディスクの空き容量が足りません"});
        } else {
            skipped.push_back("a full file system (needs root and a tmpfs mount)");
        }

        cases_.push_back({"a missing folder", root / "missing", "フォルダが見つかりません"});
        std::ofstream(root / "a-file") << "x";
        cases_.push_back(
            {"a file where the folder should be", root / "a-file", "フォルダの代わりにファイルがあります"});
        cases_.push_back({"a name too long", root / std::string(300, 'n'), "名前が長すぎます"});
        if (fs::is_directory("/proc")) {
            cases_.push_back(
                {"a folder that takes no new file", "/proc", "このフォルダには作成できません", true});
        }
    }
    ~FailingFolders() {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
            ::umount2(it->c_str(), MNT_DETACH);
        }
    }
    FailingFolders(const FailingFolders&) = delete;
    FailingFolders& operator=(const FailingFolders&) = delete;

    const std::vector<FailingFolder>& cases() const { return cases_; }
    std::vector<std::string> skipped;

  private:
    bool Mount(const char* source, const char* target, const char* type, unsigned long flags,
               const char* options) {
        if (::mount(source, target, type, flags, options) != 0) {
            return false;
        }
        mounts_.push_back(target);
        return true;
    }

    std::vector<FailingFolder> cases_;
    std::vector<std::string> mounts_;
};

}  // namespace testing_support

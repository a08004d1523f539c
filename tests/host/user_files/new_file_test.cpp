// Files made for the user: a new name is created exclusively and never through a link, and a
// write that fails leaves nothing behind.
#include "host/user_files/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "harness.h"

namespace {

// The returned function keeps its own copy of the stem. Number 1 adds no suffix, so "shot" gives
// shot.png, then shot-2.png for 2.
auto Numbered(const std::string& stem) {
  return [stem](int n) {
    std::string name = stem;
    if (n > 1) name.append("-").append(std::to_string(n));
    return name + ".png";
  };
}

TEST(NewFiles, TakenNamesAndPlantedLinksArePassedBy) {
  fs::path dir = TempDir();
  WriteBytes(dir / "shot.png", {1});
  // A check that follows links would call this name free, since the target does not exist; writing
  // through it would create victim.png.
  fs::create_symlink(dir / "victim.png", dir / "shot-2.png");  // dangling
  std::string error;
  fs::path made = WriteNewNumbered(dir, Numbered("shot"), {7, 7, 7}, 0640, error);
  EXPECT_EQ(made, dir / "shot-3.png") << error;
  EXPECT_EQ(ReadBytes(made), (std::vector<uint8_t>{7, 7, 7}));
  EXPECT_FALSE(fs::exists(dir / "victim.png"));
  EXPECT_EQ(ReadBytes(dir / "shot.png"), (std::vector<uint8_t>{1}));
  struct stat st {};
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  // umask can only be read by setting it, so the old value is put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  // With a mask of 077, for example, the requested 0640 becomes 0600.
  EXPECT_EQ(st.st_mode & 0777, 0640u & ~mask);
}

TEST(NewFiles, AFullDiskLeavesNoEmptyOrPartialFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small filesystem";
  fs::path dir = TempDir();
  // 64 KiB cannot hold the 200000 bytes written below.
  if (std::system(("mount -t tmpfs -o size=64k none '" + dir.string() + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "cannot mount tmpfs here";
  }
  std::string error;
  EXPECT_TRUE(WriteNewNumbered(dir, Numbered("big"), std::vector<uint8_t>(200000, 5), 0644, error).empty());
  EXPECT_NE(error.find("No space left"), std::string::npos) << error;
  EXPECT_FALSE(WriteReplacing((dir / "other.tgn").string(), std::vector<uint8_t>(200000, 5), error));
  // Checked while still mounted: after umount the path shows the directory underneath, not the
  // tmpfs.
  EXPECT_TRUE(fs::is_empty(dir)) << "something was left behind";
  EXPECT_EQ(std::system(("umount '" + dir.string() + "'").c_str()), 0);
}

}  // namespace

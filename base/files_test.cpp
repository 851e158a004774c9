// Whole-file reads and the atomic replace, on the real disk.

#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace pv::files {
namespace {

// Gives each test a fresh temporary folder, which is removed with everything in it afterwards.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pvfiles-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so the template string must be writable.
    dir_ = ::mkdtemp(tmpl.data());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string at(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(FilesTest, ReadTellsMissingFromUnreadable) {
  auto missing = readFile(at("nope"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, "notfound");

  // Opening a folder read-only succeeds, but the read then fails, which must map to "io" rather
  // than "notfound".
  std::filesystem::create_directory(at("folder"));  // exists, cannot be read as a file
  auto folder = readFile(at("folder"));
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().code, "io");

  // 300000 bytes is larger than the 64 KiB read buffer, so several reads are needed; the pattern
  // n*31 also yields zero bytes.
  std::string big(300000, '\0');
  for (size_t n = 0; n < big.size(); n++) big[n] = char(n * 31);
  std::ofstream(at("big"), std::ios::binary) << big;
  auto got = readFile(at("big"));
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, big);
}

TEST_F(FilesTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  const std::string p = at("config.json");
  ASSERT_TRUE(atomicWrite(p, "old").ok());
  // Checks that 0600 is applied through fchmod, whatever the umask.
  ASSERT_TRUE(atomicWrite(p, "new text", 0600).ok());
  EXPECT_EQ(*readFile(p), "new text");
  EXPECT_FALSE(exists(p + ".tmp"));
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A stale .tmp from an earlier crash is simply overwritten.
  std::ofstream(p + ".tmp") << "half-written junk";
  // Empty data skips the write loop, but the flush, rename and folder sync still run.
  ASSERT_TRUE(atomicWrite(p, "").ok());
  EXPECT_EQ(*readFile(p), "");
  EXPECT_FALSE(exists(p + ".tmp"));
}

TEST_F(FilesTest, AtomicWriteFailsCleanlyWhenTheFolderIsMissing) {
  // Creating the .tmp fails because its folder does not exist, so nothing is written.
  auto st = atomicWrite(at("no/such/folder/f"), "x");
  EXPECT_FALSE(st.ok());
}

TEST_F(FilesTest, MakeDirsAndSyncDir) {
  ASSERT_TRUE(makeDirs(at("a/b/c")).ok());
  ASSERT_TRUE(makeDirs(at("a/b/c")).ok());  // already there is fine
  EXPECT_TRUE(exists(at("a/b/c")));
  EXPECT_TRUE(syncDir(at("a/b")).ok());
  EXPECT_FALSE(syncDir(at("missing")).ok());

  std::ofstream(at("plain")) << "x";
  // The parent path is a plain file, so the folder cannot be created.
  EXPECT_FALSE(makeDirs(at("plain/sub")).ok());
}

}  // namespace
}  // namespace pv::files

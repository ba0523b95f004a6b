// The key file: what keygen writes signs entries that its Member line
// checks, and a file that others may read, a link or anything but a plain
// file is refused, judged by the file that was opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "net/signing.h"
#include "platform/testing/temp_dir.h"

namespace {

TEST(KeyFile, MadeKeySignsWhatItsPublicHalfChecks) {
  TestTempDir dir;
  const std::string path = dir / "TALLYNET.KEY";
  PublicKey public_key{};
  std::string error;
  ASSERT_EQ(make_key_file(path, public_key, error), KeyMade::made) << error;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Only the owner may read or write a new key.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  PublicKey unused{};
  // A second call must report the key already there, not make another in its place.
  EXPECT_EQ(make_key_file(path, unused, error), KeyMade::exists);

  SecretKey key;
  ASSERT_TRUE(read_key_file(path, key, error)) << error;
  PollEntry entry;
  entry.system = *parse_ftn_address("1:2/3@n");
  sign_entry("polls", "NETVOTE", entry, key);
  // Holds the public key make_key_file() handed out, so the check passes only if the secret key
  // read from the file belongs to the same pair.
  const std::map<FtnAddress, PublicKey> members = {{entry.system, public_key}};
  EXPECT_EQ(check_entry_signature("polls", "NETVOTE", entry, members), SignatureCheck::good);
}

TEST(KeyFile, RefusesWhatIsNotAPrivateFileOfItsOwn) {
  TestTempDir dir;
  const std::string good = dir / "GOOD.KEY";
  PublicKey public_key{};
  std::string error;
  ASSERT_EQ(make_key_file(good, public_key, error), KeyMade::made) << error;

  // Copies of, or links to, a good key: the content would do, so only the mode or the link can be
  // the reason for refusal.
  const std::string readable = dir / "READABLE.KEY";
  std::filesystem::copy_file(good, readable);
  ::chmod(readable.c_str(), 0640);
  const std::string link = dir / "LINK.KEY";
  ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);
  const std::string fifo = dir / "FIFO.KEY";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A new directory can normally be read by others too; the text expected below shows that its
  // type is reported ahead of its mode.
  const std::string directory = dir / "DIR.KEY";
  std::filesystem::create_directory(directory);
  // The right first line but far too few digits. The mode is set to 0600 so that the refusal comes
  // from the content.
  const std::string cut = dir / "CUT.KEY";
  dir.write("CUT.KEY", "TALLYNET SECRET KEY\n0123");
  ::chmod(cut.c_str(), 0600);

  // `said` is a piece of the message expected, so each file must be refused for its own reason and
  // not just refused.
  const struct {
    std::string path;
    const char* said;
  } cases[] = {
      {readable, "may be read by others"},   {link, "is a link"},
      {fifo, "is not a key file"},  // and no wait for a writer
      {directory, "is not a key file"},      {cut, "is not a key file"},
      {dir / "NONE.KEY", "tallynet keygen"},
  };
  for (const auto& c : cases) {
    SecretKey key;
    // Text left from the case before could otherwise satisfy the search below.
    error.clear();
    EXPECT_FALSE(read_key_file(c.path, key, error)) << c.path;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.path << ": " << error;
  }
}

}  // namespace

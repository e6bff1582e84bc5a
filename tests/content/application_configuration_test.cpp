/*
 * Writes small configuration files into a folder of their own and reads them back through
 * ReadApplicationConfiguration, which gives either a configuration or an error text. The accepted
 * files show how locations, credentials and the password come out; the refused ones cover bad
 * lines, paths, modes and secret files and are told apart by their messages. The main file and the
 * two secret files it names are real files, so that their modes and first lines can be varied too.
 */
#include "content/application_configuration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;

class ApplicationConfigurationTest : public ::testing::Test {
 protected:
  ApplicationConfigurationTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name keep test programs that run at the same time, and the tests within
    // one, out of each other's folders.
    folder_ = fs::temp_directory_path() /
              ("velmora_configuration_" + std::to_string(::getpid()) + "_" + info->name());
    // A process id can come round again, so whatever an earlier run left under the same name is
    // cleared first.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "app-content");
    Write("archive-password", "c2MduqL1AZGgV2hqkvTkcDWdn5grwuN=\n");
    Write("mirror.credentials", "# the mirror's account\ncoach:ice:and:edges\n");
  }
  ~ApplicationConfigurationTest() override { fs::remove_all(folder_); }

  fs::path Write(const std::string& name, const std::string& text, unsigned mode = 0600) {
    const fs::path path = folder_ / name;
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the mode is set. The mode needs its own call: a new file gets one shaped by the umask, and a
    // rewritten file keeps the one it had.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
    return path;
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  // What scripts/run.sh writes.
  std::string RunScriptConfiguration() const {
    return "# Written by scripts/run.sh at each start.\n"
           "content_server_url=http://127.0.0.1:43275\n"
           "archive_password_file=" +
           Path("archive-password") +
           "\n"
           "app_content_dir=" +
           Path("app-content") + "\n";
  }

  // Each call rewrites the same velmora.conf, so a test can read many texts in turn.
  ApplicationConfigurationResult Read(const std::string& text, unsigned mode = 0600) {
    return ReadApplicationConfiguration(Write("velmora.conf", text, mode));
  }

  fs::path folder_;
};

TEST_F(ApplicationConfigurationTest, ReadsTheRunScriptsFile) {
  const ApplicationConfigurationResult read = Read(RunScriptConfiguration());
  ASSERT_TRUE(read.configuration) << read.error;
  EXPECT_EQ(read.error, "");
  const ApplicationConfiguration& configuration = *read.configuration;
  ASSERT_EQ(configuration.remote_content_locations.size(), 1u);
  const ProtectedRemoteLocationData& location = configuration.remote_content_locations[0];
  EXPECT_TRUE(location.Is_usable());
  EXPECT_FALSE(location.Has_credentials());
  EXPECT_TRUE(location.URL.Is_encrypted());
  EXPECT_EQ(location.URL.GetDecryptedString().View(), "http://127.0.0.1:43275");
  // The first line of the password file is taken as it stands; only its newline is dropped.
  EXPECT_EQ(configuration.asset_bundle_password.GetDecryptedString().View(),
            "c2VjcmV0LWFyY2hpdmUtcGFzc3dvcmQ=");
  EXPECT_EQ(configuration.archive_password_file, folder_ / "archive-password");
  EXPECT_EQ(configuration.app_content_dir, folder_ / "app-content");
}

TEST_F(ApplicationConfigurationTest, ReadsLocationsInOrderWithTheirCredentials) {
  // The first line ends in a carriage return and a newline, and neither belongs to the password;
  // the value expected below is pw alone.
  Write("archive-password", "pw\r\nsecond line is not part of it\n");
  const ApplicationConfigurationResult read = Read(
      "\n"
      "content_location=https://cdn.example.com/velmora/\n"
      "# a mirror that needs an account\n"
      "content_location=https://mirror.example.com\n"
      "content_location_credentials_file=" +
      Path("mirror.credentials") +
      "\n"
      "content_server_url=http://127.0.0.1:8080\r\n"
      "archive_password_file=" +
      Path("archive-password") +
      "\n"
      "app_content_dir=" +
      Path("app-content"));
  ASSERT_TRUE(read.configuration) << read.error;
  const auto& locations = read.configuration->remote_content_locations;
  // Two content_location lines and one content_server_url line give three locations in the order
  // of the file. The credentials go to the location above them, the middle one; the first keeps
  // none.
  ASSERT_EQ(locations.size(), 3u);
  // The closing slash of the address is dropped.
  EXPECT_EQ(locations[0].URL.GetDecryptedString().View(), "https://cdn.example.com/velmora");
  EXPECT_FALSE(locations[0].Has_credentials());
  EXPECT_EQ(locations[1].URL.GetDecryptedString().View(), "https://mirror.example.com");
  ASSERT_TRUE(locations[1].Has_credentials());
  EXPECT_EQ(locations[1].Login.GetDecryptedString().View(), "coach");
  // The password runs from the first colon, colons and all.
  EXPECT_EQ(locations[1].Password.GetDecryptedString().View(), "ice:and:edges");
  // This line ended in a carriage return as well, which is not part of the address.
  EXPECT_EQ(locations[2].URL.GetDecryptedString().View(), "http://127.0.0.1:8080");
  EXPECT_EQ(read.configuration->asset_bundle_password.GetDecryptedString().View(), "pw");
}

TEST_F(ApplicationConfigurationTest, RefusesBadFilesWithAClearMessage) {
  const std::string password = "archive_password_file=" + Path("archive-password") + "\n";
  const std::string app = "app_content_dir=" + Path("app-content") + "\n";
  const std::string server = "content_server_url=http://127.0.0.1:1\n";
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"no server", password + app, "no content server"},
      {"no password", server + app, "archive_password_file is missing"},
      {"no content folder", server + password, "app_content_dir is missing"},
      {"not key=value", server + password + app + "just words\n", "line 4: not a key=value line"},
      {"empty key", "=x\n" + server, "line 1: not a key=value line"},
      {"blanks", "content_server_url = http://h\n", "line 1: no blanks around"},
      {"unknown key", server + "archive_pasword_file=/x\n",
       "line 2: unknown key \"archive_pasword_file\""},
      {"twice", server + server, "line 2: \"content_server_url\" is given twice"},
      {"relative password", server + "archive_password_file=archive-password\n",
       "line 2: \"archive_password_file\" must be an absolute path"},
      {"relative content folder", server + password + "app_content_dir=./app-content\n",
       "line 3: \"app_content_dir\" must be an absolute path"},
      {"relative credentials", "content_location=https://h\ncontent_location_credentials_file=x\n",
       "line 2: \"content_location_credentials_file\" must be an absolute path"},
      {"credentials first",
       "content_location_credentials_file=" + Path("mirror.credentials") + "\n",
       "must follow the content_location line"},
      {"missing password file", server + "archive_password_file=" + Path("nothing") + "\n",
       "the archive password file " + Path("nothing") + " cannot be read"},
      {"content folder missing", server + password + "app_content_dir=" + Path("nothing") + "\n",
       "is not a folder"},
      {"ftp address", "content_location=ftp://h/x\n", "is not an http:// or https:// address"},
      {"bare scheme", "content_location=https://\n", "is not an http:// or https:// address"},
      {"no host", "content_location=https:///x\n", "names no host"},
      {"user in address", "content_location=https://ann:pw@h/x\n", "holds a user name"},
      {"blank in address", "content_location=https://h/a b\n", "holds a blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ApplicationConfigurationResult read = Read(c.text);
    EXPECT_FALSE(read.configuration);
    EXPECT_NE(read.error.find(c.message), std::string::npos) << read.error;
    // A search from position 0 backwards can match only at the start, so this checks that the
    // message begins with the path of the configuration file.
    EXPECT_EQ(read.error.rfind(Path("velmora.conf") + ": ", 0), 0u) << read.error;
  }
}

TEST_F(ApplicationConfigurationTest, RefusesSecretsThatOthersMayRead) {
  // Each mode gives group or others at least one bit. 0610 and 0601 grant execution alone and are
  // refused like the rest, so it is not the read bit that decides.
  for (const unsigned mode : {0640u, 0604u, 0660u, 0610u, 0601u, 0644u}) {
    SCOPED_TRACE(mode);
    const ApplicationConfigurationResult read = Read(RunScriptConfiguration(), mode);
    EXPECT_FALSE(read.configuration);
    EXPECT_EQ(read.error, "the configuration file " + Path("velmora.conf") +
                              " is accessible to other users; make it private (chmod 600 " +
                              Path("velmora.conf") + ")");
  }
  // The owner need not have write access: 0400 passes.
  EXPECT_TRUE(Read(RunScriptConfiguration(), 0400).configuration);

  Write("archive-password", "pw\n", 0640);
  ApplicationConfigurationResult read = Read(RunScriptConfiguration());
  EXPECT_FALSE(read.configuration);
  EXPECT_NE(read.error.find("line 3: the archive password file " + Path("archive-password") +
                            " is accessible to other users; make it private (chmod 600 "),
            std::string::npos)
      << read.error;

  // Put back in order with mode 0600, so that the credentials file is the one thing left to
  // refuse.
  Write("archive-password", "pw\n");
  Write("mirror.credentials", "coach:ice\n", 0604);
  read = Read(RunScriptConfiguration() +
              "content_location_credentials_file=" + Path("mirror.credentials") + "\n");
  EXPECT_FALSE(read.configuration);
  EXPECT_NE(read.error.find("the credentials file " + Path("mirror.credentials") +
                            " is accessible to other users"),
            std::string::npos)
      << read.error;
}

TEST_F(ApplicationConfigurationTest, RefusesSecretFilesWithoutASecret) {
  struct Case {
    const char* name;
    const char* file;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"empty password", "archive-password", "", "holds no password on its first line"},
      {"blank first line", "archive-password", "\npw\n", "holds no password on its first line"},
      {"no colon", "mirror.credentials", "coach\n", "does not hold a line user:password"},
      {"no user", "mirror.credentials", ":pw\n", "does not hold a line user:password"},
      {"no password", "mirror.credentials", "coach:\n", "does not hold a line user:password"},
      {"only comments", "mirror.credentials", "# none\n\n", "holds no user:password line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both secret files are made good again before one is spoiled, so nothing carries over from
    // the case before and the message can be laid to that one file.
    Write("archive-password", "pw\n");
    Write("mirror.credentials", "coach:ice\n");
    Write(c.file, c.text);
    const ApplicationConfigurationResult read =
        Read(RunScriptConfiguration() +
             "content_location_credentials_file=" + Path("mirror.credentials") + "\n");
    EXPECT_FALSE(read.configuration);
    EXPECT_NE(read.error.find(c.message), std::string::npos) << read.error;
  }
}

TEST_F(ApplicationConfigurationTest, RefusesWhatIsNoRegularFile) {
  ApplicationConfigurationResult read = ReadApplicationConfiguration(folder_ / "app-content");
  EXPECT_FALSE(read.configuration);
  EXPECT_NE(read.error.find("is not a regular file"), std::string::npos) << read.error;
  read = ReadApplicationConfiguration(folder_ / "missing.conf");
  EXPECT_NE(read.error.find("the configuration file " + Path("missing.conf") +
                            " cannot be read: No such file or directory"),
            std::string::npos)
      << read.error;
  // An empty path has a message of its own, compared whole: it carries no file name.
  EXPECT_EQ(ReadApplicationConfiguration({}).error, "no configuration file given");
}

TEST_F(ApplicationConfigurationTest, ErrorsNeverHoldTheSecrets) {
  // A credentials line with the password but without its user: the line is not quoted.
  Write("mirror.credentials", "topsecretpassword\n");
  const ApplicationConfigurationResult read =
      Read(RunScriptConfiguration() +
           "content_location_credentials_file=" + Path("mirror.credentials") + "\n");
  EXPECT_FALSE(read.configuration);
  EXPECT_NE(read.error.find("does not hold a line user:password"), std::string::npos);
  // Looking for the first part of the secret also catches a message that quotes it cut short.
  EXPECT_EQ(read.error.find("topsecret"), std::string::npos) << read.error;
}

}  // namespace
}  // namespace orvant::velmora

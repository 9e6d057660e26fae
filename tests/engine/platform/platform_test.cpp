// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/platform_log.hpp"
#include "engine/platform/clipboard.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/settings_file.hpp"
#include "engine/platform/url_opener.hpp"

namespace Brindlecove::Platform {
namespace {

namespace fs = std::filesystem;

// The tests cover the platform layer: build identity, quitting, command line, opening addresses,
// clipboard, settings files and the configuration directory. Much of this is state of the whole
// process or the disk, so tests that change it put it back, and those that need files work in a
// fresh directory made here and removed in TearDown. Opening an address is checked with a small
// shell script in place of the real launcher, which records what it received. Settings are checked
// by writing with one object and reading with another.
fs::path FreshDirectory(const std::string& name) {
  // The process id keeps test processes running at the same time out of each other's directories.
  const fs::path dir = fs::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PlatformTest, IdentifiesTheBuild) {
  EXPECT_EQ(RunningPlatform(), "LinuxPlayer");
  EXPECT_EQ(ApplicationVersion(), BC_PROJECT_VERSION);
}

TEST(PlatformTest, QuitRunsTheHandlerOncePerRequest) {
  int calls = 0;
  SetQuitHandler([&] { ++calls; });
  EXPECT_FALSE(IsQuitRequested());
  Quit();
  // The second request is absorbed because the first is still pending; after ClearQuitRequest the
  // handler runs again, which makes 2 calls in total.
  Quit();
  EXPECT_TRUE(IsQuitRequested());
  EXPECT_EQ(calls, 1);
  ClearQuitRequest();
  Quit();
  EXPECT_EQ(calls, 2);
  // The handler refers to the local counter, so it has to be removed before this test returns.
  SetQuitHandler(nullptr);
  ClearQuitRequest();
}

TEST(PlatformTest, CommandLineArgumentsDropTheProgramName) {
  const char* argv[] = {"brindlecove", "-a", "x", "-b"};
  SetCommandLineArguments(4, argv);
  EXPECT_EQ(CommandLineArguments(), (std::vector<std::string>{"-a", "x", "-b"}));
}

struct UrlCase {
  const char* url;
  bool openable;
};

class UrlCheckTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlCheckTest, OnlyWebAddressesAreOpenable) {
  EXPECT_EQ(IsOpenableUrl(GetParam().url), GetParam().openable) << GetParam().url;
}

// The refused rows include web schemes with an empty host, such as three slashes in a row, and
// addresses containing a space or a line break; an upper-case scheme is accepted.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlCheckTest,
    ::testing::Values(UrlCase{"https://example.org/store?id=1", true}, UrlCase{"http://example.org", true},
                      UrlCase{"HTTPS://Example.org/", true}, UrlCase{"file:///etc/passwd", false},
                      UrlCase{"javascript:alert(1)", false}, UrlCase{"mailto:support@example.org", false},
                      UrlCase{"https://", false}, UrlCase{"https:///etc/passwd", false},
                      UrlCase{"https://example.org/a b", false}, UrlCase{"https://example.org/\n-x", false},
                      UrlCase{"--help", false}, UrlCase{"", false}, UrlCase{"ftp://example.org", false}));

class UrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = FreshDirectory("url_opener");
    _launcher = _dir / "fake-open";
    // Records its argument count and first argument exactly as received.
    std::ofstream(_launcher) << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"" << (_dir / "got.tmp").string()
                             << "\"\nmv \"" << (_dir / "got.tmp").string() << "\" \"" << (_dir / "got").string()
                             << "\"\n";
    // The script needs its execute permission before an opener can start it.
    fs::permissions(_launcher, fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(_dir); }

  // The launcher runs on its own; wait for its record (bounded, not timed).
  std::string Received() {
    // Waits at most 1000 sleeps of 10 ms, about ten seconds; if no record appears, the empty text
    // fails the caller's check instead of hanging.
    for (int i = 0; i < 1000 && !fs::exists(_dir / "got"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadAll(_dir / "got");
  }

  fs::path _dir;
  fs::path _launcher;
};

TEST_F(UrlOpenerTest, AddressReachesTheLauncherAsOneUninterpretedArgument) {
  const std::string url = "https://example.org/?q=$(touch${IFS}pwned);'\"`id`&x=1|y";
  const UrlOpener opener(_launcher.string());
  ASSERT_EQ(opener.Open(url), OpenUrlResult::Opened);
  // The leading 1 is the argument count, so the address arrived whole, with its quotes, semicolon
  // and dollar signs unchanged.
  EXPECT_EQ(Received(), "1\n" + url);
  EXPECT_FALSE(fs::exists(_dir / "pwned"));
  // A shell that expanded the address would have run touch and left this file in the working
  // directory.
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(UrlOpenerTest, RefusedAddressesAndMissingLaunchersDoNotOpen) {
  EXPECT_EQ(UrlOpener(_launcher.string()).Open("file:///etc/passwd"), OpenUrlResult::Refused);
  EXPECT_EQ(UrlOpener((_dir / "no-such-launcher").string()).Open("https://example.org"),
            OpenUrlResult::LaunchFailed);
  EXPECT_FALSE(fs::exists(_dir / "got"));
}

TEST(ClipboardTest, RoundTripsWithAndWithoutTheVideoSubsystem) {
  const std::string text = "K7Q2ZP \xC3\xA9t\xC3\xA9";
  ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  EXPECT_TRUE(SetClipboardText(text));
  EXPECT_EQ(GetClipboardText(), text);

  // SDL reads the hint when the video subsystem starts, so it must come first; the dummy driver
  // needs no display.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // The added character makes the text differ from the first round, so a leftover value cannot
  // pass.
  EXPECT_TRUE(SetClipboardText(text + "!"));
  EXPECT_EQ(GetClipboardText(), text + "!");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override { _dir = FreshDirectory("settings"); }
  void TearDown() override { fs::remove_all(_dir); }
  fs::path _dir;
};

TEST_F(SettingsFileTest, ValuesSurviveARestartAndCreateTheFolder) {
  const fs::path file = _dir / "nested" / "sound.cfg";
  {
    SettingsFile settings(file);
    EXPECT_FALSE(settings.Get("language"));
    // The literal is split because the letter a is a hex digit and would otherwise be read as part
    // of the escape before it.
    EXPECT_TRUE(settings.Set("language", "Fran\xC3\xA7" "ais"));
    EXPECT_TRUE(settings.SetFloat("musicVolume", 0.35f));
  }
  // A second object has to load the values from disk, as a restarted program would.
  SettingsFile restarted(file);
  EXPECT_EQ(restarted.Get("language"), "Fran\xC3\xA7" "ais");
  EXPECT_EQ(restarted.GetFloat("musicVolume"), 0.35f);
  // The += operator appends to the file name without a separator, so this looks for sound.cfg.tmp
  // beside the saved file.
  EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp"));
}

TEST_F(SettingsFileTest, DamagedFilesAndBadKeysAreHandled) {
  const fs::path file = _dir / "damaged.cfg";
  // One good line follows four unusable ones and ends in CR LF, so reading must go on past the
  // damage and drop the carriage return.
  std::ofstream(file) << "no equals sign\nbad key=1\nvolume=nan\nratio=0.5x\nok=fine\r\n";
  SettingsFile settings(file);
  EXPECT_EQ(settings.Get("ok"), "fine");
  EXPECT_FALSE(settings.Get("bad key"));
  EXPECT_FALSE(settings.GetFloat("volume"));
  EXPECT_FALSE(settings.GetFloat("ratio"));
  // An equals sign in a key or a line break in a value would change how the saved line is read
  // back, so both are refused before writing.
  EXPECT_THROW(settings.Set("a=b", "x"), std::invalid_argument);
  EXPECT_THROW(settings.Set("key", "two\nlines"), std::invalid_argument);

  const fs::path huge = _dir / "huge.cfg";
  std::ofstream(huge) << "ok=1\n" << std::string(100 * 1024, 'x');
  // The oversized file is ignored as a whole, so even its well-formed first line gives no value.
  EXPECT_FALSE(SettingsFile(huge).Get("ok"));
}

// A reader that has to change a value says so, once a run for the file.
TEST_F(SettingsFileTest, ClampedValuesAreReportedOnce) {
  std::vector<std::string> warnings;
  Core::PlatformLog::SinkOverride capture([&](Core::LogChannel channel, std::string_view line) {
    if (channel == Core::LogChannel::Warning) warnings.emplace_back(line);
  });
  const fs::path file = _dir / "sound.cfg";
  std::ofstream(file) << "musicVolume=5\neffectsVolume=loud\nok=0.25\n";
  struct ClampCase {
    const char* key;
    float expected;
  };
  // 5 is clamped to 1, while text that is not a number and a missing key both take the fallback of
  // 0.75.
  const ClampCase cases[] = {{"musicVolume", 1.0f}, {"effectsVolume", 0.75f}, {"ok", 0.25f}, {"absent", 0.75f}};
  for (int reading = 0; reading < 3; ++reading) {
    // A new object for each of the three readings shows that the single warning is remembered
    // beyond one object's lifetime.
    SettingsFile settings(file);
    for (const auto& c : cases) EXPECT_EQ(settings.GetFloatClamped(c.key, 0.0f, 1.0f, 0.75f), c.expected) << c.key;
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("musicVolume=5 is outside 0..1"), std::string::npos) << warnings[0];
}

TEST(ConfigDirectoryTest, FollowsXdgConfigHome) {
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because a later setenv may invalidate the pointer returned by getenv.
  const std::string saved = previous ? previous : "";
  setenv("XDG_CONFIG_HOME", "/tmp/bc-config", 1);
  EXPECT_EQ(ConfigDirectory(), fs::path("/tmp/bc-config/brindlecove"));
  setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored as the XDG rules say
  EXPECT_NE(ConfigDirectory(), fs::path("relative/path/brindlecove"));
  // Unset and empty are restored as different states: a null pointer means the variable did not
  // exist, so it is removed again.
  if (previous) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace Brindlecove::Platform

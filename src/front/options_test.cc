/*
 * Tests ParseOptions through the helper Parse, which hides the global paths behind a returned
 * Outcome, and BlankAfterOptionNote directly. The tables hold the arguments with the expected
 * result. Since a failing parse keeps what it read before the bad option, rows with kBadOption may
 * expect paths too.
 */
#include "front/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/paths.h"
#include "base/module_path.h"

namespace tovrin {
namespace {

struct Outcome {
  int code;
  std::optional<Text> conf;
  std::optional<Text> log;
  std::optional<Text> runs;
};

// Runs ParseOptions on "halvo srv" followed by the options. The globals are cleared before,
// because a path left set would count as given, and after, so that nothing leaks into other tests.
Outcome Parse(std::vector<Text> options, bool defaults) {
  ConfPath.reset();
  LogPath.reset();
  RunsPath.reset();
  std::vector<Text> args = {u"halvo", u"srv"};
  args.insert(args.end(), options.begin(), options.end());
  // A braced list is evaluated from left to right, so the paths are copied after ParseOptions has
  // set them.
  Outcome outcome{ParseOptions(args, 2, defaults), ConfPath, LogPath, RunsPath};
  ConfPath.reset();
  LogPath.reset();
  RunsPath.reset();
  return outcome;
}

// A short option takes the rest of its argument as the path, so -config means the path "onfig" and
// a bare -c an empty one. Case matters (-C is bad), and --conf-file without its = is no option.
TEST(ParseOptions, AcceptsEachPathOnceInEitherForm) {
  struct Case {
    std::vector<Text> options;
    int code;
    std::optional<Text> conf;
    std::optional<Text> log;
  } cases[] = {
      {{}, kOptionsAccepted, std::nullopt, std::nullopt},
      {{u"-cA.conf", u"-lB.log"}, kOptionsAccepted, u"A.conf", u"B.log"},
      {{u"-lx", u"-cy"}, kOptionsAccepted, u"y", u"x"},
      {{u"--conf-file=C:\\a b\\x.conf", u"--log-file=l"}, kOptionsAccepted, u"C:\\a b\\x.conf", u"l"},
      {{u"-c"}, kOptionsAccepted, u"", std::nullopt},
      {{u"-config"}, kOptionsAccepted, u"onfig", std::nullopt},
      {{u"--conf-file="}, kOptionsAccepted, u"", std::nullopt},
      {{u"-ca", u"-cb"}, kBadOption, u"a", std::nullopt},
      {{u"-ca", u"--conf-file=b"}, kBadOption, u"a", std::nullopt},
      {{u"-la", u"-lb"}, kBadOption, std::nullopt, u"a"},
      {{u"-C"}, kBadOption, std::nullopt, std::nullopt},
      {{u"--conf-file"}, kBadOption, std::nullopt, std::nullopt},
      {{u"x"}, kBadOption, std::nullopt, std::nullopt},
      {{u"-ca", u"-lb", u"-lc"}, kBadOption, u"a", u"b"},
      {{u"-ca", u"-lb", u"-x"}, kBadOption, u"a", u"b"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Parse(c.options, false);
    std::string shown;
    for (const Text& o : c.options) shown += Utf16ToUtf8(o) + " ";
    EXPECT_EQ(outcome.code, c.code) << shown;
    EXPECT_EQ(outcome.conf, c.conf) << shown;
    EXPECT_EQ(outcome.log, c.log) << shown;
  }
}

// The case -ca -lb -rc shows that -r is looked at before the check for a log path already given,
// which would refuse it.
TEST(ParseOptions, TheRunsFileIsTakenOnceInEitherFormAmongTheOthers) {
  struct Case {
    std::vector<Text> options;
    int code;
    std::optional<Text> runs;
  } cases[] = {
      {{u"-rruns.jsonl"}, kOptionsAccepted, u"runs.jsonl"},
      {{u"--runs-file=C:\a b\r.jsonl"}, kOptionsAccepted, u"C:\a b\r.jsonl"},
      {{u"-lx", u"-ry", u"-cz"}, kOptionsAccepted, u"y"},
      {{u"-ca", u"-lb", u"-rc"}, kOptionsAccepted, u"c"},
      {{u"-runs"}, kOptionsAccepted, u"uns"},
      {{u"-ra", u"-rb"}, kBadOption, u"a"},
      {{u"-ra", u"--runs-file=b"}, kBadOption, u"a"},
      {{u"--runs-file"}, kBadOption, std::nullopt},
      {{u"-R"}, kBadOption, std::nullopt},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Parse(c.options, false);
    std::string shown;
    for (const Text& o : c.options) shown += Utf16ToUtf8(o) + " ";
    EXPECT_EQ(outcome.code, c.code) << shown;
    EXPECT_EQ(outcome.runs, c.runs) << shown;
  }
  EXPECT_EQ(Parse({}, true).runs, std::nullopt) << "by hand, no history unless asked";
}

// A default fills in only a path left out, so the log path given stays mine.log.
TEST(ParseOptions, DefaultsAreBesideTheExecutable) {
  const Outcome outcome = Parse({u"-lmine.log"}, true);
  EXPECT_EQ(outcome.code, kOptionsAccepted);
  EXPECT_EQ(outcome.conf, ModulePathWithExtension(u".conf"));
  EXPECT_EQ(outcome.log, Text(u"mine.log"));
  EXPECT_EQ(Parse({u"-c"}, true).conf, Text()) << "an empty path given is kept";
}

// The note needs a bare -c, -l or -r right before the bad argument. -cgood.conf already carries
// its path, -C is not one of the three, --bogus starts with a dash, and a bad argument that comes
// first has nothing before it.
TEST(BadOptionNote, NamesTheBlankAfterAShortPathOption) {
  struct Case {
    std::vector<Text> arguments;
    Text bad;
    std::string note;
  } cases[] = {
      {{u"-c", u"good.conf"}, u"good.conf", ": no blank between -c and the path"},
      {{u"--steps", u"-r", u"runs.jsonl"}, u"runs.jsonl", ": no blank between -r and the path"},
      {{u"-l", u"x.log"}, u"x.log", ": no blank between -l and the path"},
      {{u"-cgood.conf", u"other"}, u"other", ""},
      {{u"good.conf"}, u"good.conf", ""},
      {{u"-c", u"--bogus"}, u"--bogus", ""},
      {{u"-C", u"good.conf"}, u"good.conf", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlankAfterOptionNote(c.arguments, c.bad), c.note) << Utf16ToUtf8(c.bad);
  }
}

}  // namespace
}  // namespace tovrin

#include "commands/programs/launcher_testing.h"

namespace tovrin::testing {

Text Quoted(const Text& path) { return u"\"" + path + u"\""; }

RecordingLauncher::RecordingLauncher() { SetProcessLauncher(this); }
RecordingLauncher::~RecordingLauncher() { SetProcessLauncher(nullptr); }

LaunchOutcome RecordingLauncher::Launch(const LaunchRequest& request) {
  auto text = [](const char16_t* t) { return t != nullptr ? Text(t) : Text(); };
  const LaunchAccount& account = request.account;
  std::lock_guard<std::mutex> hold(mutex_);
  calls_.push_back({text(request.command_line), account.user != nullptr, account.domain != nullptr,
                    account.password != nullptr, text(account.user), text(account.domain),
                    text(account.password), request.mode});
  // As the platform's launchers: a wait ends short only when the run's
  // cancel source was set, here for the stop.
  if (outcome.status == LaunchStatus::kCutShort && request.cancel != nullptr) {
    request.cancel->Cancel(CutReason::kStop);
  }
  return outcome;
}

std::vector<LaunchCall> RecordingLauncher::Calls() {
  std::lock_guard<std::mutex> hold(mutex_);
  return calls_;
}

const std::vector<SplitCase>& SplitCases() {
  static const std::vector<SplitCase> cases = {
      // The C runtime documentation's examples, behind a program token.
      {uR"(p "abc" d e)", {u"p", u"abc", u"d", u"e"}},
      {uR"(p a\\b d"e f"g h)", {u"p", uR"(a\\b)", u"de fg", u"h"}},
      {uR"(p a\\\"b c d)", {u"p", uR"(a\"b)", u"c", u"d"}},
      {uR"(p a\\\\"b c" d e)", {u"p", uR"(a\\b c)", u"d", u"e"}},
      // Here the newer C runtime keeps the quoted part open ("ab\" c d");
      // the platform's splitter, and so this one, ends it.
      {uR"(p a"b"" c d)", {u"p", uR"(ab")", u"c", u"d"}},
      {uR"(p "x""y")", {u"p", uR"(x"y)"}},
      // The program token: quoted up to the next quote, backslashes as they
      // are; unquoted up to the first blank; an argument may follow a
      // closing quote at once.
      {uR"("C:\Program Files\x.exe" /all)", {uR"(C:\Program Files\x.exe)", u"/all"}},
      {uR"(C:\tools\x.exe)", {uR"(C:\tools\x.exe)"}},
      {uR"(/usr/bin/env a"b c"d)", {u"/usr/bin/env", u"ab cd"}},
      {uR"("/opt/my tool"next arg)", {u"/opt/my tool", u"next", u"arg"}},
      {uR"(x\"y z)", {uR"(x\"y)", u"z"}},
      // Blanks and tabs separate; runs of them count once; trailing ones
      // add nothing; a quoted empty text is an argument.
      {u"p \t a  \t b  ", {u"p", u"a", u"b"}},
      {uR"(p "" "")", {u"p", u"", u""}},
      {uR"(p "a b)", {u"p", u"a b"}},  // an open quote runs to the end
      // Backslashes are literal unless a quote follows them.
      {uR"(p \\server\share\ a\)", {u"p", uR"(\\server\share\)", uR"(a\)"}},
      {uR"(p "C:\dir\\" x)", {u"p", uR"(C:\dir\)", u"x"}},
      {uR"(p \"quoted\")", {u"p", uR"("quoted")"}},
      // Nothing else is special: no shell, no expansion.
      {uR"(p $HOME 'a b' *.txt %TEMP% ; |)", {u"p", u"$HOME", u"'a", u"b'", u"*.txt", u"%TEMP%", u";", u"|"}},
  };
  return cases;
}

}  // namespace tovrin::testing

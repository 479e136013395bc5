// How a command line becomes a program and its arguments where the platform
// takes them apart (Linux), so that one line in the configuration means the
// same on both builds: split as a Windows program started with it would see
// it, with no shell and no expansion of any kind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace tovrin {

/// Returns the program token followed by the arguments of `command_line`.
/// The program token is read as process creation reads it: a token that
/// begins with '"' runs to the next '"', any other to the first blank or
/// tab. The arguments follow the C runtime's rules: blanks and tabs outside
/// quotes separate them; '"' opens and closes quoted parts; 2n backslashes
/// before a '"' give n backslashes and the '"' delimits, 2n+1 give n and a
/// literal '"'; other backslashes are literal; "" inside quotes is a literal
/// '"' and ends the quoted part. The first element is always there (empty
/// when the line begins with a blank).
std::vector<Text> SplitCommandLine(TextView command_line);

/// Returns the files to try, in order, for `program` as an exec along PATH
/// would: the program itself when it holds a '/', else the program in each
/// folder of `path_variable` (an empty folder is the current one). An empty
/// program gives none. `path_variable` null: PATH is not set, and the
/// system's default folders are searched.
std::vector<std::string> ProgramSearchPaths(std::string_view program, const char* path_variable);

}  // namespace tovrin

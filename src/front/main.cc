// halvo: the service, its installer and its controller in one executable.
#include <vector>

#include "config/lower_case.h"
#include "front/check_verb.h"
#include "front/command_line.h"

int main(int argc, char** argv) {
  using tovrin::Text;
  const std::vector<Text> arguments = tovrin::CommandLineArguments(argc, argv);
  if (arguments.size() < 2) return 1;
  Text verb = arguments[1];
  tovrin::LowerCase(verb.data(), verb.size());  // verbs are not case-sensitive
  if (verb == u"check") return tovrin::RunCheckVerb(std::vector<Text>(arguments.begin() + 2, arguments.end()));
  return 1;
}

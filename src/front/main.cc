// halvo: the service, its installer and its controller in one executable.
#include "front/command_line.h"
#include "front/process_entry.h"

int main(int argc, char** argv) {
  return tovrin::ProcessEntry(tovrin::CommandLineArguments(argc, argv));
}

// The Linux edition: korvel [MOVIE] [OPTIONS].
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "editions/linux/linux_backends.h"

// The backends go in before runProgram starts. argv[0] is the program's name, so args begins one
// past it.
int main(int argc, char** argv) {
  korvel::useLinuxBackends();
  korvel::ProgramBackends backends;
  backends.chooseDisplay = korvel::chooseLinuxDisplay;
  std::vector<std::string> args(argv + 1, argv + argc);
  return korvel::runProgram(args, backends);
}

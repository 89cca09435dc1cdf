// The player: korvel [MOVIE] [OPTIONS].
#include <string>
#include <vector>

#include "app/program_entry.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return korvel::runProgram(args);
}

// The Windows edition: korvel.exe [MOVIE] [OPTIONS].
#include <string>
#include <vector>

#include "app/program_entry.h"
#include "editions/windows/windows_backends.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  korvel::useWindowsBackends();
  korvel::ProgramBackends backends;
  backends.chooseDisplay = korvel::chooseWindowsDisplay;
  // The display is handed over as a function, not a table, because the choice depends on the
  // window it is given.
  return korvel::runProgram(korvel::programArguments(argc, argv), backends);
}

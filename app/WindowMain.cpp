#include "app/Cli.h"
#include "app/window/Windowed.h"

// `sillage-window`: the same command line with the window and the renderer linked in. A window
// run ends the process itself once everything is written (see WindowExit).
int main(int argc, char** argv) {
  sillage::InstallWindowRunner(sillage::WindowExit::EndProcess);
  return sillage::RunCommandLine(argc, argv);
}

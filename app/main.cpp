#include "app/Cli.h"
#include "app/WindowLauncher.h"

// Headless runs happen here; a window or a screenshot execs `sillage-window`.
int main(int argc, char** argv) {
  sillage::InstallWindowLauncher(sillage::WindowExecutableNextToSelf(), argv);
  return sillage::RunCommandLine(argc, argv);
}

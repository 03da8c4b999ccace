#include "app/Cli.h"
#include "app/window/Windowed.h"

// `sillage-window`: the same command line with the window and the renderer linked in.
int main(int argc, char** argv) {
  sillage::InstallWindowRunner();
  return sillage::RunCommandLine(argc, argv);
}

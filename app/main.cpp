#include "app/Cli.h"
#include "app/window/Windowed.h"

int main(int argc, char** argv) {
  sillage::InstallWindowRunner();
  return sillage::RunCommandLine(argc, argv);
}

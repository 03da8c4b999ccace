#include "app/Cli.h"

int main(int argc, char** argv) { return sillage::RunCommandLine(argc, argv); }

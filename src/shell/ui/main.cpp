// The korvane program.
#include "shell/ui/startup.h"

int main(int argc, char** argv) {
  return korvane::RunKorvane(argc, argv);
}

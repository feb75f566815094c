// The windowed program.
#include "app/ui/ProgramStart.h"

int main(int argc, char** argv) { return kov::RunProgram(argc, argv); }

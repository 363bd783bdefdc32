// corvimo-measure: the measuring agent as a program of its own (see
// agent_program.cpp).
#include "agent_program.h"

int main(int argc, char** argv) { return corvimo::measure_app::RunAgentProgram(argc, argv); }

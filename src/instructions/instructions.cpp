// Placeholder: the pager lands with its own change.
#include "instructions/instructions.hpp"

void show_instructions() {}
void draw_instruction_page(int) {}

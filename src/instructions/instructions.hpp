// The three-page instructions pager.
#pragma once

void show_instructions();
void draw_instruction_page(int page);

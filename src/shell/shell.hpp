// Program start, the main loop and menu, and the title screen.
#pragma once

void run_program();
void main_menu();
void show_title_screen();
void draw_title_banner();
void draw_credit_line();

// The framed background that the title screen and the instructions pages
// share: a shaded band, a white double-line frame on green, a blue interior.
#pragma once

void draw_frame_screen();

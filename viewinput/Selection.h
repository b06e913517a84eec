#pragma once
// Selecting with the mouse: an object and one of its layers (double click),
// or an object as a whole for the element commands (click). Both read the
// colour pick of the view at a window point (view pixels, y down).
//
// The view state's observers (the main window's surface panel) are told
// about the new selection.

class TMyOpenGL;

namespace tessavo::viewinput {

// Picks object and layer and selects them; renders and tells the view
// state's observers (without any, the selection is cleared again). False, changing nothing, when nothing is there.
bool SelectObjectAt(TMyOpenGL& view, int x, int y);
// Picks an object and selects it whole (no layer), showing the
// element commands; nothing picked clears the selection. No frame is drawn.
// False when the selection was cleared.
bool SelectElementAt(TMyOpenGL& view, int x, int y);

}  // namespace tessavo::viewinput

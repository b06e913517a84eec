#pragma once
// What the 3D view panel hands on of the mouse and the keyboard: small plain
// structs, free of Qt, for the view, the document's mouse handling and the
// tools. The mouse's buttons and moves are viewinput::MouseEvent
// (viewinput/ViewInput.h), in logical pixels like the wheel here; a drag's
// position is in device pixels of the view's framebuffer. All are measured
// from the top-left corner.
//
// Keys carry the virtual-key numbers the program's key tables are written
// in (27 Esc, 37 to 40 the arrows, 46 Delete, 96 to 105 the numeric keypad,
// 112 on F1, 65 to 90 the letters), see VirtualKeyOf().

#include <bitset>
#include <string>

#include "viewinput/ViewInput.h"

namespace tessavo::app {

using tessavo::viewinput::MouseButton;
using tessavo::viewinput::MouseEvent;

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

struct ViewWheelInput {
    double x = 0;  // logical pixels
    double y = 0;
    int delta = 0;  // eighths of a degree, positive away from the user
    KeyModifiers modifiers;
};

struct ViewKeyInput {
    int virtualKey = 0;  // 0 for a key with no number
    bool autoRepeat = false;
    KeyModifiers modifiers;
};

// What is dragged over the view: the private MIME type and its payload.
struct ViewDragInput {
    double x = 0;  // device pixels
    double y = 0;
    std::string mimeType;
    std::string payload;
    KeyModifiers modifiers;
};

// The keys held down, by virtual-key number.
using KeysHeld = std::bitset<256>;

// The virtual-key number of a Qt key (Qt::Key); `keypad` tells the numeric
// keypad's digits apart. 0 for keys without one.
int VirtualKeyOf(int qtKey, bool keypad);

}  // namespace tessavo::app

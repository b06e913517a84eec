#pragma once
// What the main window keeps to itself and the tests reach: its document.
// Program code goes through the panels the window binds to it.
#include "app/MainForm.h"

class TObjectsManager;

class TTessavoMainForm1TestAccess {
public:
    // The window's document; null once the window has let go of it.
    static TObjectsManager* Document(const TTessavoMainForm1& window) { return window.Document.get(); }
    // As though the view's last frame had taken the driver long.
    static void TakeLastFrameAsLong(TTessavoMainForm1& window) { window.lastFrameMs_ = window.kLongFrameMs; }
    // As though the view's last frame had taken `ms` for a scene of `meshes`.
    static void TakeLastFrame(TTessavoMainForm1& window, qint64 ms, std::size_t meshes)
    {
        window.lastFrameMs_ = ms;
        window.lastFrameMeshes_ = meshes;
    }
};

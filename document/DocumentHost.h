#pragma once
// What the project document needs of the main window, which sits above it.
// The main window implements it and hands itself to the document
// (TObjectsManager::SetHost); tests use a recording fake. Every call comes on
// the GUI thread. Without a host the document simply shows nothing.

#include <QString>

class TObject3D;
class TTile;
class TTileTexture;

class TDocumentHost {
public:
    virtual ~TDocumentHost() = default;

    // ---- the 3D view ----
    // The document changed what the view shows: draw a frame of it when the
    // view can next paint. Requests until then are one frame, and the frame
    // is an ordinary one (it ends the lighting view).
    virtual void RequestRepaint() = 0;

    // ---- status line ----
    // A text of the translation table (-1 clears the line), or a text.
    virtual void SetStatusHint(int textNumber) = 0;
    virtual void SetStatusHintText(const QString& text) = 0;

    // ---- selection commands (raise, lower, delete) ----
    virtual void DisableSelectionCommands() = 0;

    // ---- the drag of a catalogue element ----
    // Whether the main window has a drag object now, and whether its last
    // drag-over accepted the drop.
    virtual bool HasDragObject() const = 0;
    virtual bool IsDragAccepted() const = 0;

    // ---- long work (the colour-scheme download) ----
    // Shows the status window with a text of the translation table and no
    // progress bar; hides it again.
    virtual void ShowStatusWindow(int textNumber) = 0;
    virtual void HideStatusWindow() = 0;
    // A plain message to the user (a message box with caption text 12).
    virtual void ShowMessage(const QString& text) = 0;
};

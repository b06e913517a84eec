#pragma once
// A document host that shows nothing: for benchmarks that drive the document
// without a main window (no status line, no messages, no drag).
#include "document/DocumentHost.h"

namespace benchsupport {

class QuietHost : public TDocumentHost {
public:
    void RequestRepaint() override {}
    void SetStatusHint(int) override {}
    void SetStatusHintText(const QString&) override {}
    void DisableSelectionCommands() override {}
    bool HasDragObject() const override { return false; }
    bool IsDragAccepted() const override { return false; }
    void ShowStatusWindow(int) override {}
    void HideStatusWindow() override {}
    void ShowMessage(const QString&) override {}
};

}  // namespace benchsupport

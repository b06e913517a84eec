#pragma once
// A recording of the main window's commands the editing tools run
// (TEditorWindowCommands), for tests of the tools and of their panel: each
// call is written as a short text, in order; `Base` is the interface that
// carries them (TEditorWindowCommands itself or one that extends it).

#include "app/commands/EditorTools.h"

#include <string>
#include <utility>
#include <vector>

using Calls = std::vector<std::string>;

template <class Base>
class RecordingWindowCommands : public Base {
public:
    Calls calls;
    bool popupVisible = false;
    int goodbyeAnswer = 1;

    void SetStatusHint(int n) override { calls.push_back("hint " + std::to_string(n)); }
    void HideElementPopups() override { calls.push_back("hide popups"); }
    void RotateSelectedElement(float degrees) override
    {
        calls.push_back("rotate " + std::to_string(static_cast<int>(degrees)));
    }
    void SelectedUpExecute() override { calls.push_back("up"); }
    void SelectedDownExecute() override { calls.push_back("down"); }
    void onDeleteElementToolClick() override { calls.push_back("delete"); }
    bool IsPopupFormVisible() const override { return popupVisible; }
    void HidePopupForm() override { calls.push_back("hide popup form"); }
    void onPrintGlScene() override { calls.push_back("print"); }
    void onNewProjectExecute() override { calls.push_back("new project"); }
    void OnViewPanelPaint() override { calls.push_back("repaint"); }
    void onLightsOn() override { calls.push_back("lights"); }
    void StopObjectThumbnailLoading() override { calls.push_back("stop thumbnails"); }
    int AskGoodbye() override
    {
        calls.push_back("goodbye");
        return goodbyeAnswer;
    }

    // The calls since the last Take.
    Calls Take() { return std::exchange(calls, {}); }
};

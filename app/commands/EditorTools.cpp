#include "app/commands/EditorTools.h"

#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "document/CommandServices.h"
#include "tools/DrawWalls.h"
#include "tools/PartitionWalls.h"
#include "tools/ZoomWindow.h"
#include "view3d/Kamera.h"
#include "view3d/MyOpenGL.h"

namespace tessavo::app {

namespace {

// Virtual-key numbers of the key table.
constexpr int kEscape = 27;
constexpr int kSpace = 32;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;
constexpr int kDelete = 46;
constexpr int kLetterN = 78;
constexpr int kLetterP = 80;
constexpr int kPad2 = 98;
constexpr int kPad4 = 100;
constexpr int kPad6 = 102;
constexpr int kPad7 = 103;
constexpr int kPad8 = 104;
constexpr int kPad9 = 105;
constexpr int kF1 = 112;

// Keys a text field uses itself: moving the cursor, deleting, typing a
// blank or a digit of the numeric keypad. They go to the field, not to the
// element and camera commands.
bool TextFieldKey(int key)
{
    return key == kLeft || key == kRight || key == kUp || key == kDown || key == kDelete || key == kSpace ||
           (key >= 96 && key <= 105);
}

}  // namespace

EditorTools::EditorTools(TObjectsManager& document, TEditorToolsWindow& window, TEditorWindowCommands& commands,
                         TCameraAnimation* viewAnimation)
    : edits_(EditsOf(document)), scene_(SceneFollowerOf(document)), services_(ServicesOf(document)),
      window_(window),
      commands_(commands),
      zoomWindow_(std::make_unique<tessavo::tools::NarzedzieZoomWindow>(&document, this, viewAnimation)),
      drawWalls_(std::make_unique<tessavo::tools::NarzedzieDrawWalls>(&document, this)),
      partitionWalls_(std::make_unique<tessavo::tools::NarzedziePartitionWalls>(&document, this))
{
}

EditorTools::~EditorTools() = default;

// ---- switching ----

void EditorTools::SetEditorTool(int tool)
{
    EditorTool = tool;
    switch (tool) {
    case 0:
        bound_ = viewHandlers_;
        break;
    case 1:
        commands_.SetStatusHint(kZoomWindowHint);
        bound_ = zoomWindow_.get();
        zoomWindow_->ClearRectangle();
        break;
    case 2:
        window_.SetToolButtonActive(2, true);
        commands_.SetStatusHint(kDrawWallsHint);
        bound_ = drawWalls_.get();
        zoomWindow_->ClearRectangle();
        window_.ShowToolDialog(2);
        break;
    case 3:
        window_.SetToolButtonActive(3, true);
        commands_.SetStatusHint(kDivideHint);
        bound_ = partitionWalls_.get();
        zoomWindow_->ClearRectangle();
        window_.ShowToolDialog(3);
        break;
    default:
        break;
    }
}

void EditorTools::EndEditorTool()
{
    window_.SetToolButtonActive(2, false);
    window_.SetToolButtonActive(3, false);
    commands_.SetStatusHint(-1);
    if (EditorTool == 2) {
        drawWalls_->Reset();
        window_.HideToolDialog(2);
    } else if (EditorTool == 3) {
        partitionWalls_->Reset();
        window_.HideToolDialog(3);
    }
    SetEditorTool(0);
}

void EditorTools::onZoomAreaToolClick()
{
    EndEditorTool();
    SetEditorTool(1);
}

void EditorTools::onDrawWallToolClick()
{
    EndEditorTool();
    SetEditorTool(2);
}

void EditorTools::onDivideToolClick()
{
    EndEditorTool();
    SetEditorTool(3);
}

// ---- bridges ----

std::string EditorTools::GetActiveToolParameter(int tool, const std::string& name)
{
    if (tool == 2)
        return drawWalls_->GetParameter(name);
    if (tool == 3)
        return partitionWalls_->GetParameter(name);
    return {};
}

void EditorTools::SetActiveToolParameter(int tool, const std::string& name, const std::string& value)
{
    if (tool == 2)
        drawWalls_->SetParameter(name, value);
    else if (tool == 3)
        partitionWalls_->SetParameter(name, value);
}

TToolOverlay* EditorTools::GetActiveToolOverlay() const
{
    if (EditorTool == 2)
        return drawWalls_->GetTempObjects();
    if (EditorTool == 3)
        return partitionWalls_->GetTempObjects();
    return nullptr;
}

bool EditorTools::GetZoomWindowRect(float corners[4]) const
{
    return EditorTool == 1 && zoomWindow_->GetRectangle(corners);
}

void EditorTools::RefreshDivideWallsDialog()
{
    if (EditorTool == 3)
        window_.DivideDialogSelectionChanged();
}

void EditorTools::HideElementPopups() { commands_.HideElementPopups(); }

// ---- mouse ----

void EditorTools::OnMouseDown(const MouseEvent& input)
{
    if (bound_)
        bound_->OnMouseDown(input);
}

void EditorTools::OnMouseMove(const MouseEvent& input)
{
    if (bound_)
        bound_->OnMouseMove(input);
}

void EditorTools::OnMouseUp(const MouseEvent& input)
{
    if (bound_)
        bound_->OnMouseUp(input);
}

// ---- keys ----

bool EditorTools::FormKeyDown(const ViewKeyInput& key)
{
    const int vk = key.virtualKey;
    if (TextFieldKey(vk) && window_.TextFieldHasFocus())
        return false;

    TMyOpenGL* view = scene_.GetRenderer();
    Kamera* camera = view ? &view->GetCamera() : nullptr;
    switch (vk) {
    case kEscape:
        if (EditorTool != 0)
            EndEditorTool();
        else
            services_.DeselectAll();
        break;
    case kLeft: commands_.RotateSelectedElement(15.0f); break;
    case kRight: commands_.RotateSelectedElement(-15.0f); break;
    case kUp: commands_.SelectedUpExecute(); break;
    case kDown: commands_.SelectedDownExecute(); break;
    case kDelete:
        commands_.onDeleteElementToolClick();
        if (commands_.IsPopupFormVisible())
            commands_.HidePopupForm();
        break;
    case kPad8:
        if (camera)
            camera->Walk(0.0f, -1.0f);
        break;
    case kPad2:
        if (camera)
            camera->Walk(0.0f, 1.0f);
        break;
    case kPad4:
        if (camera)
            camera->Walk(-1.0f, 0.0f);
        break;
    case kPad6:
        if (camera)
            camera->Walk(1.0f, 0.0f);
        break;
    case kPad7:
        if (camera) {
            if (camera->IsPersonView())
                camera->Walk(0.3f, 0.0f);
            camera->Rotate(-5.0f, 0.0f);
        }
        break;
    case kPad9:
        if (camera) {
            if (camera->IsPersonView())
                camera->Walk(-0.3f, 0.0f);
            camera->Rotate(5.0f, 0.0f);
        }
        break;
    default:
        break;
    }
    if (key.modifiers.ctrl && vk == kLetterP)
        commands_.onPrintGlScene();
    if (key.modifiers.ctrl && vk == kLetterN)
        commands_.onNewProjectExecute();
    commands_.OnViewPanelPaint();
    if (vk == kF1)
        commands_.onLightsOn();
    if (vk == kSpace)
        FlipSelectedCupboard();
    return true;
}

void EditorTools::FlipSelectedCupboard()
{
    // Only a cupboard of the designer flips: outside it the selection is a
    // room element or a wall, which a flip would throw across the room.
    if (!services_.InCupboardMode())
        return;
    // In the designer the current list is its cupboards.
    if (TElementEx* selected = services_.ElementOfSurface(services_.SelectedSurface()))
        edits_.FlipCupboard(selected, false);
}

bool EditorTools::FormCloseQuery()
{
    if (!edits_.Modified())
        return true;
    commands_.StopObjectThumbnailLoading();
    return commands_.AskGoodbye() == 0;
}

}  // namespace tessavo::app

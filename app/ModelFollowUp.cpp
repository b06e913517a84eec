#include "app/ModelFollowUp.h"

#include <utility>

#include "document/DocumentFaces.h"
#include "document/ModelEdits.h"
#include "document/SceneFollower.h"
#include "view3d/MyOpenGL.h"

namespace tessavo::app {

ModelFollowUp::ModelFollowUp(TObjectsManager& document, std::function<void()> showFloorArea)
    : edits_(EditsOf(document)), scene_(SceneFollowerOf(document)), showFloorArea_(std::move(showFloorArea)) {
    edits_.AddObserver(this);
}

ModelFollowUp::~ModelFollowUp() { edits_.RemoveObserver(this); }

void ModelFollowUp::ModelChanged(TModelChange change) {
    // An element that moved, turned or flipped gets a mesh of its own anew;
    // the compiled meshes of the rest still draw what they show.
    if (change != TModelChange::Placement)
        if (TMyOpenGL* view = scene_.GetRenderer()) view->InvalidateAllObjects();
    const bool rebuilt = scene_.RebuildSceneIfDue();
    // A project cleared or opened, or walls replaced as a whole, draws its
    // first frame itself once the room is whole; anything else shows at the
    // next frame.
    const bool shows = rebuilt || change == TModelChange::Placement || change == TModelChange::SurfaceFinish ||
                       change == TModelChange::Settings;
    if (shows) scene_.RequestRepaint();
    // What a surface shows and the project's settings leave the free floor as it was.
    if (change == TModelChange::SurfaceFinish || change == TModelChange::Settings) return;
    if (areaDue_ || !showFloorArea_) return;
    areaDue_ = true;
    QMetaObject::invokeMethod(
        &context_,
        [this] { ShowDueFigures(); }, Qt::QueuedConnection);
}

void ModelFollowUp::ShowDueFigures() {
    if (!std::exchange(areaDue_, false)) return;
    showFloorArea_();
}

}  // namespace tessavo::app

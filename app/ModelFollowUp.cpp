#include "app/ModelFollowUp.h"

#include <utility>

#include "document/ObjectsManager.h"
#include "view3d/MyOpenGL.h"

namespace tessavo::app {

ModelFollowUp::ModelFollowUp(TObjectsManager& document, std::function<void()> showFloorArea)
    : document_(document), showFloorArea_(std::move(showFloorArea)) {
    document_.AddObserver(this);
}

ModelFollowUp::~ModelFollowUp() { document_.RemoveObserver(this); }

void ModelFollowUp::ModelChanged(TModelChange change) {
    if (TMyOpenGL* view = document_.GetRenderer()) view->InvalidateAllObjects();
    // What a surface shows leaves the free floor as it was.
    if (change == TModelChange::SurfaceFinish || areaDue_ || !showFloorArea_) return;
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

#pragma once
// What follows a change of the project's model, done in one place: the 3D
// view's compiled meshes are dropped (they are made again at the next frame),
// the scene is made again when the edit left it to the follow-up (keeping the
// selection on what it selected), a frame is asked for, and the floor-area
// texts are shown anew. The commands change the model through the document
// and leave the rest to this.

#include <QObject>

#include <functional>

#include "document/ModelObserver.h"

class TObjectsManager;
class TModelEdits;
class TSceneFollower;

namespace tessavo::app {

class ModelFollowUp : public TModelObserver {
public:
    // Listens to `document` until it goes; `showFloorArea` refreshes the
    // area texts.
    ModelFollowUp(TObjectsManager& document, std::function<void()> showFloorArea);
    ~ModelFollowUp() override;
    ModelFollowUp(const ModelFollowUp&) = delete;
    ModelFollowUp& operator=(const ModelFollowUp&) = delete;

    void ModelChanged(TModelChange change) override;
    // A frame drawn at once (not at the view's next paint) ends the edit
    // under way: the area texts due are shown now, so that the frame and the
    // figures beside it reach the screen together.
    void ShowDueFigures();

private:
    TModelEdits& edits_;
    TSceneFollower& scene_;
    std::function<void()> showFloorArea_;
    // The area is read once the edit under way is over (its rebuild makes
    // the floor the area is measured on), at the next turn of the event
    // loop; changes until then are one refresh. Queued calls go with it.
    QObject context_;
    bool areaDue_ = false;
};

}  // namespace tessavo::app

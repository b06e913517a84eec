#pragma once
// Where the 3D view's drags go, by the private MIME type of what is dragged:
// the element list's elements, the tile list's tiles, the colours list's
// textures. Each list registers its handlers once, when its panel is made;
// the main window points every view panel it makes at Over, Drop and Leave
// (ViewPanel::OnDragOver and the rest), so that nothing is bound again when
// a drag starts. GUI thread only.

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "app/ViewInput.h"

namespace tessavo::app {

class ViewDrops {
public:
    struct Target {
        // Whether a drop at the point would be taken.
        std::function<bool(const ViewDragInput&)> over;
        std::function<void(const ViewDragInput&)> drop;
        // The drag left the view (may be empty).
        std::function<void()> leave;
        // Over and drop pick the surface under the point by colour
        // (TMyOpenGL::PickByColour), not the scene as a click does: the
        // image the view prepares for the drag is of that kind.
        bool picksSurfaces = false;
        // The drop picks at its point too; without, it takes what the
        // last move made of the point (an element's drop).
        bool dropPicks = true;
    };

    // A target without over and drop removes the type's registration.
    void Register(const std::string& mimeType, Target target)
    {
        if (!target.over && !target.drop) {
            targets_.erase(mimeType);
            if (current_ == mimeType)
                current_.clear();
            return;
        }
        targets_[mimeType] = std::move(target);
    }
    void Unregister(const std::string& mimeType) { Register(mimeType, Target{}); }
    bool Has(const std::string& mimeType) const { return targets_.count(mimeType) != 0; }
    bool PicksSurfaces(const std::string& mimeType) const
    {
        const Target* t = Find(mimeType);
        return t && t->picksSurfaces;
    }

    bool DropPicks(const std::string& mimeType) const
    {
        const Target* t = Find(mimeType);
        return !t || t->dropPicks;
    }

    // ---- what the view panel calls ----
    bool Over(const ViewDragInput& in)
    {
        const Target* t = Find(in.mimeType);
        current_ = t ? in.mimeType : std::string();
        return t && t->over && t->over(in);
    }
    void Drop(const ViewDragInput& in)
    {
        if (const Target* t = Find(in.mimeType); t && t->drop)
            t->drop(in);
        current_.clear();
    }
    // Told to the target of the drag that was over the view.
    void Leave()
    {
        const Target* t = Find(current_);
        current_.clear();
        if (t && t->leave)
            t->leave();
    }

private:
    const Target* Find(const std::string& mimeType) const
    {
        const auto it = targets_.find(mimeType);
        return it == targets_.end() ? nullptr : &it->second;
    }

    std::map<std::string, Target> targets_;
    std::string current_;  // MIME type of the drag over the view, empty: none
};

}  // namespace tessavo::app

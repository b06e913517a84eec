#pragma once
// TPlacement::ElementStep: a step of placement that may move, turn or raise
// one element, as an edit of the model. Only placement's own files use it.
//
// Threads: GUI thread only.

#include <array>
#include <bit>
#include <cstdint>
#include <memory>

#include "catalogue/ElementEx.h"
#include "document/DocumentModel.h"
#include "document/Placement.h"

class TPlacement::ElementStep {
public:
    ElementStep(TPlacement& placement, TElementEx* element)
        : doc(placement.doc), element(element), edit(doc.EditPlacement()), before(StandingOf(element))
    {
    }
    // What the step changed of a placed element is the edit's change;
    // the edit tells when the outermost edit ends.
    ~ElementStep()
    {
        if (element && StandingOf(element) != before && doc.IsPlaced(element))
            edit->Changed();
    }
    ElementStep(const ElementStep&) = delete;
    ElementStep& operator=(const ElementStep&) = delete;

private:
    // Where the element stands, how high and how it is turned, as bits.
    static std::array<std::uint32_t, 4> StandingOf(const TElementEx* e)
    {
        if (!e)
            return {};
        return {std::bit_cast<std::uint32_t>(e->X), std::bit_cast<std::uint32_t>(e->Y),
                std::bit_cast<std::uint32_t>(e->Elevation), std::bit_cast<std::uint32_t>(e->Angle)};
    }

    TPlacementDocument& doc;
    TElementEx* element;
    std::unique_ptr<TModelEdit> edit;
    std::array<std::uint32_t, 4> before;
};

#pragma once
// A placed element: one catalogue element standing in the room, with its own
// angle, sizes, plan position and elevation, the integer regions of its
// footprint used for collision and containment tests, the texture and colour
// choices of its layers read from a project, and its own 3D object.
//
// The catalogue element is wrapped, not owned: plan symbol, preview, model
// and base data come from it, so every placed copy of a basin shows the one
// catalogue basin's pictures.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/Element.h"
#include "geometry/HitChecker.h"
#include "platform/region/Region.h"
#include "platform/region/TPoint.h"

class TObject3D;
class TTeksturyObiektu;

// A layer colour read from an element record: red, green, blue from 0 to 1;
// the fourth value is carried but not used.
struct sColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// One item of the saved layer textures: the record stores pairs of items, the
// layer name with the texture width, then the texture name with its height.
struct TSavedLayerTexture {
    std::string Text;
    int32_t Number = 0;

    friend bool operator==(const TSavedLayerTexture&, const TSavedLayerTexture&) = default;
};
using TSavedLayerTextures = std::vector<TSavedLayerTexture>;

// What one layer of a placed element shows, in the terms of its element
// record: the layer's name, then a texture (its file name without folder and
// extension, or the name of a catalogue tile, with the size it is laid at)
// or a plain colour (red, green and blue from 0 to 1; -1 with a texture).
// Names are single-byte text, as the record stores them.
struct TElementLayerLook {
    std::string Layer;
    std::string Texture;
    int32_t Width = 100;
    int32_t Height = 100;
    float Red = -1.0f;
    float Green = -1.0f;
    float Blue = -1.0f;
    // Not in the record: the layer's transparency in percent as the person's
    // choice left it; -1 where only the model can say (read from a file).
    float Transparency = -1.0f;

    bool IsColour() const { return Texture.empty() && Red != -1.0f; }
    friend bool operator==(const TElementLayerLook&, const TElementLayerLook&) = default;
};
using TElementLayerLooks = std::vector<TElementLayerLook>;

// What a placed element needs of the walls and the 3D view, which sit above
// the catalogue: the plan scale (1.0) and whether the cupboard designer is
// the active scene. The application sets them; the defaults are the room
// designer's.
struct TPlacedElementServices {
    std::function<double()> PlanScale;       // null: 1.0
    std::function<bool()> InCupboardMode;    // null: false
};

// State the project document keeps in a placed element (the object it
// attaches); deleted with the element.
class TPlacedElementAttachment {
public:
    virtual ~TPlacedElementAttachment() = default;
};

class TElementEx : public TElement {
public:
    // Half of the largest footprint side, in plan units: sizes from a damaged
    // file would otherwise make a footprint of billions of scan lines.
    static constexpr int kMaxFootprintHalfSide = 100000;

    // catalogueElement is not owned and must outlive the placed element.
    explicit TElementEx(TElement* catalogueElement);
    ~TElementEx() override;

    // Forwarded to the catalogue element (false or null without one).
    bool LoadPlanSymbol() override;
    bool LoadPreview(int w, int h) override;
    bool LoadModel() override;
    TElementDaneBazowe* GetBaseData() override;
    std::shared_ptr<const QImage> GetPreview() override;
    TObject3D* GetModel() override;
    TElementEx* AsPlaced() override { return this; }

    TElement* GetCatalogueElement() const { return catalogue_; }
    // The catalogue element's object textures (a placed element has none of its own).
    TTeksturyObiektu* GetObjectTextures();

    // Angles above 359 lose one turn (720 stays 360). A new angle keeps the
    // old one as the previous angle, asks for a rebuild and rebuilds the footprint.
    void SetAngle(float angle);
    // Rebuilds both footprints from the sizes and the angle; returns the base
    // (about the origin) footprint.
    const tessavo::Region* BuildFootprintRegion();
    // The footprint at the element's position, built first when missing.
    const tessavo::Region* GetFootprintRegion();
    // Moves the placed footprint; without one builds it at the element's position.
    void OffsetFootprintRegion(int dx, int dy);
    // RegionAreaBySampling of the placed footprint, worked out once for each
    // footprint built: a move takes its sample points along, so it keeps it.
    int FootprintAreaBySampling(int step);
    // The outline the footprint is made of, about the origin (built first
    // when missing). Footprints of one outline differ only by whole moves,
    // so they have one sampled area.
    std::array<TPoint, 4> FootprintOutline();
    // Takes `area` as FootprintAreaBySampling(step) when `outline` is this
    // footprint's outline, as one element measured it for others of its
    // shape; false, and nothing taken, otherwise.
    bool TakeFootprintAreaBySampling(const std::array<TPoint, 4>& outline, int step, int area);
    // The hit-test holder carrying the placed footprint (built when missing).
    THitChecker* GetFootprintRegionRef();
    // Sets results.x and results.y to 1 where this footprint, moved by dx
    // and/or dy, overlaps other (0 otherwise; the axis not moved stays 0 when
    // only the other one is). Outside the cupboard designer an element below
    // the floor, or an other element whose top is below this one's elevation,
    // is not tested. Note the order: dy before dx.
    void TestCollision(const THitChecker& other, TPoint& results, TElementEx* otherElement,
                       int dy, int dx);
    // The footprint moved by (dx, dy) lies wholly inside region's region.
    bool IsInsideRegionAt(const THitChecker& region, int dx, int dy);
    // While one lives, IsInsideRegionAt tests the footprint's rows, made
    // once, rather than making them at each test: a free place searched for
    // tries hundreds of offsets. The rows go with it (a large footprint's
    // are thousands of bands, and every element may be tested once).
    class FootprintTrials {
    public:
        explicit FootprintTrials(TElementEx& element);
        ~FootprintTrials();
        FootprintTrials(const FootprintTrials&) = delete;
        FootprintTrials& operator=(const FootprintTrials&) = delete;

    private:
        TElementEx& element_;
        bool outer_;
    };

    // Below-floor flag of the catalogue element; top = elevation + size z.
    bool IsBelowFloor();
    float Top() const { return Elevation + SizeZ; }
    // x and y are not a number until the document places the element.
    bool IsPlaced() const;

    static void SetServices(TPlacedElementServices services);
    static double PlanScale();
    static bool InCupboardMode();

    float Angle = 0.0f;
    float PreviousAngle = 360.0f;
    float SizeX = 0.0f;
    float SizeY = 0.0f;
    float SizeZ = 0.0f;
    float X;  // all bits set until placed
    float Y;
    float Elevation = 0.0f;
    uint8_t Selected = 0;
    // The colour scheme id is TElement::ColourSchemeId, taken from the catalogue element.
    uint8_t RebuildNeeded = 1;
    TObject3D* Object3D = nullptr;  // made and freed by the document
    uint8_t MaterialsApplied = 0;
    // Read from an element record; consumed when the document textures Object3D.
    std::unique_ptr<TSavedLayerTextures> SavedLayerTextures;
    std::map<std::string, sColor> LayerColours;
    // The element's own layer looks, one entry per layer as its record
    // writes them: what a project file gave, or what the model gave the
    // element's first mesh, changed by every finish the person puts on a
    // layer since. The element's record is written from here, whether or not
    // the model has come; its meshes are made from them. None until known.
    std::optional<TElementLayerLooks> Looks;

    // The document's own state.
    std::unique_ptr<TPlacedElementAttachment> Attachment;
    // The document's name for the element, given when first asked (0 until
    // then); see TObjectsManager::ElementId.
    std::uint64_t DocumentId = 0;
    float DocumentFactor = 1.0f;

private:
    void SyncHolder();

    TElement* catalogue_;
    std::unique_ptr<tessavo::Region> baseFootprint_;
    std::array<TPoint, 4> outline_{};  // baseFootprint_'s corners
    std::unique_ptr<tessavo::Region> placedFootprint_;
    // The placed footprint's rows while FootprintTrials live (see there).
    std::unique_ptr<tessavo::Region> trialRows_;
    bool trialsOpen_ = false;
    int sampledArea_ = -1;  // FootprintAreaBySampling's, for sampledStep_
    int sampledStep_ = 0;
    std::unique_ptr<THitChecker> holder_ = std::make_unique<THitChecker>();
};

// Draw order: elements above the floor first, by rising top, then the ones
// below the floor. The order is the one n exchange passes over neighbours
// give (they exchange neighbours of equal key too, so elements of equal key
// end as projects always drew them), reached in O(n log n), and in one sweep
// when only the last element is out of order.
void SortElementsByDrawOrder(std::vector<TElementEx*>& v);

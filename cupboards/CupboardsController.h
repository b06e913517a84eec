#pragma once
// CupboardsController: the cupboard designer, the 3D view's TSceneMode::CupboardDesigner.
// A small scene of its own in the same document and view as the room: its
// own room (one wall), its list of placed cupboards, which is the document's
// current element list in the designer's scene mode, and its scene objects, which are the view's
// scene list in that mode. The document makes it on the first switch to it
// (through the factory InstallCupboardsFactory registers) and owns it from
// then on; leaving the mode keeps it and its design.
//
// It implements what the document (TDocumentCupboardHooks), the view
// (TCupboardViewHooks) and the cupboard download worker (TCupboardCatalogue)
// need of the designer. The windows it asks through (the open-project window,
// the name dialog, the project name) are the main window's (TCupboardsHost);
// without a host it asks nothing and chooses nothing.
//
// Ownership: the placed cupboards and every scene object belong to the
// controller; the catalogue cupboards belong to the element database. The
// document deletes a placed cupboard through DeleteElement.
//
// Threads: GUI thread. The download worker's AddCatalogueElement and
// ContainsCatalogueElement come through the GUI thread too; they and
// CatalogueCopy still take the catalogue's own lock.
#include <QImage>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cupboards/CupboardProjectFile.h"
#include "cupboards/CupboardsHost.h"
#include "document/CupboardHooks.h"
#include "net/WorkerHooks.h"
#include "view3d/CupboardHooks.h"

class KlasaDwx;
class TElement;
class TElementEx;
class TElementLista;
class TMyOpenGL;
class TObject3D;
class TObjectsManager;
class TWalls;

namespace tessavo::cupboards {

// One part of the saved model and its layer's texture (the ".xml").
struct LayerColor {
    std::string meshName;
    std::string textureFileName;
};

// A glow strip of a type-11 cupboard: four corners (metres) in strip order,
// texture (0,0), (0,1), (1,0), (1,1).
struct GlowStrip {
    Punkt corners[4];
};
// The strips of one cupboard whose lowest low-x corner is p (metres) and
// whose width is w (metres): a band 55 mm high along the width, and 50 mm
// squares every 120 mm from 20 mm on while they fit.
std::vector<GlowStrip> GlowStrips(const Punkt& p, float w);

}  // namespace tessavo::cupboards

class CupboardsController final : public TDocumentCupboardHooks,
                                  public TCupboardViewHooks,
                                  public TCupboardCatalogue {
public:
    // The view may be null (tests of the design alone); the room is built at once.
    CupboardsController(TObjectsManager& document, TMyOpenGL* view, TCupboardsHost* host = nullptr);
    ~CupboardsController() override;
    CupboardsController(const CupboardsController&) = delete;
    CupboardsController& operator=(const CupboardsController&) = delete;

    void SetHost(TCupboardsHost* host) { host_ = host; }
    TCupboardsHost* GetHost() const { return host_; }
    TObjectsManager& Document() const { return document_; }

    // ======== the room and the design (CupboardsController.cpp) ========
    void BuildDefaultRoom();
    // Empties the design (its cupboards are deleted) and builds the room again.
    void Clear();
    void SetProjectPath(const std::filesystem::path& path) { ProjectPath = path; }
    void SetAutoBacking(bool on) { autoBacking_ = on; }
    // Switching automatic backing on or off leaves placed cupboards alone.
    void AddAutoBacking() {}
    void RemoveAutoBacking() {}

    // ======== the catalogue of downloadable cupboards ========
    void AddCatalogueElement(TElement* element) override;
    bool ContainsCatalogueElement(const TElement* element) const override;
    std::vector<TElement*> CatalogueCopy() const;
    // Elements of the list whose preview file name is not empty.
    static int CountCatalogueElementsWithPath(const TElementLista* list);

    // ======== relations, flips and backings (CupboardsRelationsOps.cpp) ========
    // The first type-15 catalogue cupboard at least as wide and as high as
    // the base cupboard less 30 mm; null for anything but a base cupboard.
    TElement* FindCompanionCatalogueElement(TElementEx* baseCupboard) const;

    // ======== projects (CupboardsProjects.cpp) ========
    // Asks for a design and opens it (or starts an empty one). A design that
    // cannot be read is reported and the current one stays; closing the
    // window changes nothing.
    void OpenProject();
    // The saved designs into ProjectFiles and the open-project window.
    void FillProjectsGallery();
    // The chosen design's ".cpf"; an empty path for a new design; nothing
    // when the window was closed (or there is none).
    std::optional<std::filesystem::path> AskProjectToOpen();
    // The designer's new-project and open buttons: ask first (text 232)
    // when the design has changes that are not saved.
    void OnOpenProjectClick();
    // The design differs from what it was when last saved, opened or begun.
    bool HasUnsavedChanges() const;
    // Deletes the design selected in the open-project window after asking,
    // and says which files could not be deleted.
    void OnDeleteProjectClick();
    // Reads a design into the (cleared) designer: true when the file read
    // and holds at least one record (an empty design reads, but as false);
    // nothing is added from a file that does not read.
    bool ReadProjectFile(const std::filesystem::path& path);
    tessavo::cupboards::CupboardFileError LastReadError() const { return lastReadError_; }
    // Records whose catalogue cupboard is missing (or whose values no room
    // has), left out by the last read.
    int LastReadSkipped() const { return lastReadSkipped_; }
    // Written whole or not at all; false when it could not be written.
    bool WriteProjectFile(const std::filesystem::path& path);
    // The ".cpf" bytes of the design as it stands, saved now.
    std::string ProjectFileBytes() const;

    // ======== saving (CupboardsSave.cpp) ========
    // Asks a name and writes the ".dwx", ".cpf", ".xml" and ".jpg" of the
    // design into the projects folder; true when all four were written. The
    // four replace an existing design's together or not at all: a save that
    // fails leaves the old design whole.
    bool SaveProjectAs();
    // The design as one model (every scene object but the room's wall), and
    // the mesh names with their textures.
    std::unique_ptr<KlasaDwx> BuildDwxModel(std::vector<tessavo::cupboards::LayerColor>& layers) const;
    // The ".xml" text (CR LF line ends).
    std::string LayerTexturesXml(const std::vector<tessavo::cupboards::LayerColor>& layers) const;
    // The sum of the catalogue prices of the placed cupboards.
    float GetTotalPrice() const;

    // ======== preview (CupboardsPreview.cpp) ========
    // A picture of the cupboards alone on white, framed from the room side,
    // width and height rounded down to multiples of 8; the view's camera is
    // put back. A null image without a view that can draw.
    QImage RenderPreview();
    bool SavePreviewJpeg(const std::filesystem::path& path);
    // The preview as JPEG bytes; empty when it cannot be drawn or encoded.
    std::string PreviewJpegBytes();
    // Passes of the framing loop before it gives up (10 mm each).
    static constexpr int kMaxFramingSteps = 3000;

    // ======== TDocumentCupboardHooks ========
    TElementLista* Cupboards() override { return cupboards_.get(); }
    TWalls* Room() override { return room_.get(); }
    bool AutoBacking() const override { return autoBacking_; }
    TCupboardViewHooks* ViewHooks() override { return this; }
    void ComputeRelations(TObjectsManager& document, RelatedElements& relations) override;
    void MoveRelated(TObjectsManager& document, TElementEx* element, float dx, float dy, float dz) override;
    void AddCompanion(TObjectsManager& document, TElementEx* baseCupboard) override;
    void RemoveUnattached(TObjectsManager& document) override;
    void Flip(TObjectsManager& document, TElementEx* element, bool asNeighbour) override;

    // ======== TCupboardViewHooks ========
    std::vector<TObject3D*>& SceneObjects() override { return sceneObjects_; }
    void DrawFrameHighlights(TMyOpenGL& view) override;
    bool IsHiddenFromIdImage(const TObject3D* object) override;
    void AdjustPickedPoint(const TObject3D* object, int layer, int face, Punkt& point) override;

    // ======== members ========
    std::filesystem::path ProjectPath;   // the design chosen last; empty: none
    bool ProjectLoaded = false;          // what the last read gave
    std::map<std::string, std::filesystem::path> ProjectFiles;  // the gallery: file name to path
    TMyOpenGL* View = nullptr;           // not owned
    QString OpenedProjectName;           // proposed by Save As

private:
    // The view shows this designer's scene now.
    bool ViewShowsDesign() const;
    // Takes the design's objects out of the scene (and the view's lists).
    void DestroySceneObjects();
    // Deletes the design's meshes, each forgotten by the view's state first.
    void DeleteSceneObjects();
    // Deletes the parts with them: a part's mesh in the design's scene goes
    // with the scene, one that has not reached it yet (placed, its scene
    // left to the follow-up of the change) is the part's own.
    void DeleteParts();
    // The selected tag's entry of ProjectFiles.
    std::optional<std::filesystem::path> ProjectAtTag(int tag) const;
    // Puts what a file held into the designer.
    bool ApplyProject(const tessavo::cupboards::CupboardProject& project);
    // The scene again and a frame.
    void RebuildAndRepaint();
    // The design as a saved file holds it, without the time of saving.
    std::string DesignBytes() const;
    // What is there now counts as saved.
    void KeepAsSaved() { savedDesign_ = DesignBytes(); }

    TObjectsManager& document_;
    TCupboardsHost* host_ = nullptr;
    std::unique_ptr<TWalls> room_;
    std::vector<TObject3D*> sceneObjects_;
    std::unique_ptr<TElementLista> cupboards_;
    bool autoBacking_ = false;
    mutable std::mutex catalogueLock_;
    std::vector<TElement*> catalogueElements_;
    tessavo::cupboards::CupboardFileError lastReadError_ = tessavo::cupboards::CupboardFileError::None;
    int lastReadSkipped_ = 0;
    std::string savedDesign_;  // DesignBytes() when last saved, opened or begun
};

namespace tessavo::cupboards {

// Makes the document build a CupboardsController (with this host) on its
// first switch to the designer's scene mode.
void InstallCupboardsFactory(TCupboardsHost* host);
// The document's designer, or null when it has none (or another kind).
CupboardsController* DesignerOf(TObjectsManager& document);

}  // namespace tessavo::cupboards

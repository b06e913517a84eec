// Room colour schemes: loading them for the document's catalogue. Applying a
// scheme to the walls is wall editing (ObjectsManagerWalls.cpp).
#include "document/ObjectsManager.h"

#include <QCoreApplication>
#include <QString>

#include "catalogue/ElemBase.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "document/DocumentTrace.h"
#include "view3d/MyOpenGL.h"

using tessavo::document::ColorSchemeFetch;
using tessavo::document::ColorSchemeLoad;
using tessavo::document::ColorSchemeSource;

bool TObjectsManager::DownloadColorSchemesWithProgress()
{
    const ColorSchemeSource source = tessavo::document::ColorSchemeSourceOf(project.ElementBase());
    if (source.Empty())
        return false;
    if (!schemeLoader)
        schemeLoader = std::make_unique<tessavo::document::TColorSchemeLoader>();
    // A load under way ends by looking at the catalogue again (FinishColorSchemeLoad).
    if (schemeLoader->Busy())
        return true;
    if (!colorSchemes.empty() && schemeSource == source)
        return true;

    const ColorSchemeFetch fetch = tessavo::document::NetModuleFetch();
    if (host)
        host->ShowStatusWindow(10);
    if (!QCoreApplication::instance()) {
        // No event loop to hand a worker's result to: load here.
        FinishColorSchemeLoad(std::make_unique<ColorSchemeLoad>(tessavo::document::LoadColorSchemes(source, fetch)));
        return true;
    }
    schemeLoader->Start(
        source, fetch,
        [this](int done, int total) {
            if (host)
                host->SetStatusHintText(QStringLiteral("Colour schemes %1/%2").arg(done).arg(total));
        },
        [this](std::unique_ptr<ColorSchemeLoad> load) { FinishColorSchemeLoad(std::move(load)); });
    return true;
}

void TObjectsManager::FinishColorSchemeLoad(std::unique_ptr<ColorSchemeLoad> load)
{
    if (host) {
        host->HideStatusWindow();
        host->SetStatusHint(-1);
    }
    if (!load)
        return;
    if (!(load->source == tessavo::document::ColorSchemeSourceOf(project.ElementBase()))) {
        // The catalogue changed while this load ran: its schemes belong to
        // the other one. Load the current catalogue's instead.
        tessavo::document::Trace("colour schemes: catalogue changed during the load; loading again");
        DownloadColorSchemesWithProgress();
        return;
    }
    // The schemes of another catalogue go, and with them the scheme applied last.
    project.SetCurrentColorScheme(nullptr);
    colorSchemes = std::move(load->schemes);
    schemeSource = load->source;
    tessavo::document::Trace("colour schemes: " + std::to_string(colorSchemes.size()) + " loaded" +
                             (load->fromLocalCopy ? " from the local copy of the list, " : ", ") +
                             std::to_string(load->problems.size()) + " problem(s)");
    if (!load->problems.empty() && host)
        host->ShowMessage(QString::fromStdString(tessavo::document::ColorSchemeProblemsMessage(load->problems)));
    if (schemesListener)
        schemesListener();
}

bool TObjectsManager::ColorSchemesLoading() const { return schemeLoader && schemeLoader->Busy(); }

void TObjectsManager::SetColorSchemesListener(std::function<void()> listener)
{
    schemesListener = std::move(listener);
}

ColorScheme* TObjectsManager::GetColorScheme(int index) const
{
    if (index < 0 || index >= ColorSchemeCount())
        return nullptr;
    return colorSchemes[static_cast<std::size_t>(index)].get();
}

void TObjectsManager::FetchColorSchemePictures()
{
    TTextureManager* textures = scene.Renderer() ? scene.Renderer()->GetTextureManager() : nullptr;
    const TElemBase* base = project.ElementBase();
    if (!textures || !base || colorSchemes.empty())
        return;
    // The materials as applying a scheme finds them: the walls' and the
    // floor's textures by their synchronisation codes.
    TTeksturyObiektu walls, floor;
    base->GetTexturesForWalls(&walls);
    base->GetTexturesForFloor(&floor);
    auto fetch = [textures](const TDaneTeksturyObiektu* record) {
        const TTeksturaElementu* t = record ? record->Texture : nullptr;
        if (t && !t->TextureFilePath.empty())
            textures->GetTexture(t->RemoteAddress, t->TextureFilePath, t->Colour, true);
    };
    // Every scheme names up to four codes: the lists are indexed once.
    const auto wallsByCode = walls.FirstBySyncCode();
    const auto floorByCode = floor.FirstBySyncCode();
    auto find = [](const auto& byCode, const std::string& code) -> const TDaneTeksturyObiektu* {
        const auto it = byCode.find(code);
        return it == byCode.end() ? nullptr : it->second;
    };
    for (const auto& s : colorSchemes) {
        if (!s)
            continue;
        for (const std::string* material : {&s->bottomMaterial, &s->decorMaterial, &s->topMaterial})
            if (!material->empty())
                fetch(find(wallsByCode, *material));
        if (!s->floorMaterial.empty())
            fetch(find(floorByCode, s->floorMaterial));
    }
}

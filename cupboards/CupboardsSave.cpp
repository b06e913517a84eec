// Save As of the designer: the design as one DWX model, the ".cpf", the
// layer-texture file with the price, and the preview picture, all four under
// the name the person gives, in the projects folder.
#include "cupboards/CupboardsController.h"

#include <QString>

#include <tinyxml2.h>

#include <cmath>
#include <cstdint>
#include <system_error>

#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "cupboards/ProjectsFolder.h"
#include "document/PlacementView.h"
#include "geometry/Macierz.h"
#include "model3d/Face3D.h"
#include "model3d/KlasaDwx.h"
#include "model3d/Object3D.h"
#include "platform/codepage/CodePage.h"
#include "platform/files/ReplaceFile.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"

namespace fs = std::filesystem;
using namespace tessavo::cupboards;
using tessavo::ui::MessageAnswer;
using tessavo::ui::MessageStyle;

namespace {

// The room's wall (and a floor, were there one) are not part of the design.
bool IsRoomObject(const TObject3D* o)
{
    return o->Name.find("PODLOGA") != std::string::npos || o->Name.find("SCIANA") != std::string::npos;
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SaveFailed(const fs::path& file)
{
    tessavo::ui::ShowMessageText(MessageStyle::Error,
                                 _TLUM.GetText(19) + QStringLiteral("\n") +
                                     QString::fromStdString(file.filename().string()),
                                 tessavo::ui::kDefaultCaption, 19);
}

}  // namespace

float CupboardsController::GetTotalPrice() const
{
    float total = 0.0f;
    for (TElement* e : cupboards_->Items())
        if (e)
            total += e->GetBaseData()->Price;
    return total;
}

std::unique_ptr<KlasaDwx> CupboardsController::BuildDwxModel(std::vector<LayerColor>& layers) const
{
    auto model = std::make_unique<KlasaDwx>();
    model->SetPlacementRotations({CRotateAxis{2, -90.0}});
    DefinicjaObiektu& d = model->Definition;
    int part = 0;
    for (const TObject3D* object : sceneObjects_) {
        if (!object || IsRoomObject(object))
            continue;
        const Macierz4x4 placement = placement::ObjectPlacementMatrix(*object);
        for (const TObject3DLayer* layer : object->Layers) {
            if (!layer)
                continue;
            std::vector<CfaceF> faces;
            faces.reserve(layer->Faces().size());
            for (const TFaceRef face : layer->Faces()) {
                CfaceF f;
                for (int i = 0; i < 4; ++i) {
                    // Millimetres of the mesh to metres, placed, and back.
                    const Point3 c = face.Corner(i);
                    float x = static_cast<float>(c.x) * 0.001f;
                    float y = static_cast<float>(c.y) * 0.001f;
                    float z = static_cast<float>(c.z) * 0.001f;
                    TransformPointByMatrix(placement.m, x, y, z);
                    f.Corners[i] = CpunktF{x * 1000.0f, y * 1000.0f, z * 1000.0f};
                }
                f.EdgeFlags = static_cast<std::uint8_t>(face.EdgeMask());
                model->TransformQuad(f);
                faces.push_back(f);
            }
            const std::string meshName = layer->GetName() + "_" + std::to_string(part);
            d.MeshNames.push_back(meshName);
            d.vcF.push_back(std::move(faces));
            model->BuildDwxPart(part);
            layers.push_back(LayerColor{meshName, BaseName(layer->GetTextureFileName())});
            ++part;
        }
    }
    d.MeshColors.assign(d.MeshNames.size(), -1);
    model->ComputeDwxScale();
    model->ComputeBounds();
    // The base point's header values may not hold a design far from the
    // origin; the reader moves every model to its origin anyway.
    (void)model->SetBasePoint(1, nullptr);
    return model;
}

std::string CupboardsController::LayerTexturesXml(const std::vector<LayerColor>& layers) const
{
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\""));
    tinyxml2::XMLElement* list = doc.NewElement("LayerTextures");
    doc.InsertEndChild(list);
    for (const LayerColor& l : layers) {
        tinyxml2::XMLElement* layer = doc.NewElement("Layer");
        // The reader takes the file as UTF-8, the program's text is Windows-1250.
        layer->SetAttribute("layerName", tessavo::Cp1250ToUtf8(l.meshName).c_str());
        layer->SetAttribute("MaterialName", tessavo::Cp1250ToUtf8(l.textureFileName).c_str());
        list->InsertEndChild(layer);
    }
    tinyxml2::XMLElement* info = doc.NewElement("info");
    // A whole number: the catalogue reads the price of a user's object as one.
    const double price = std::round(static_cast<double>(GetTotalPrice()));
    info->SetAttribute("price", std::isfinite(price) ? QString::number(price, 'f', 0).toStdString().c_str() : "0");
    doc.InsertEndChild(info);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // One line per element, each ended by CR LF (the printer puts an empty
    // line between the two top-level elements).
    std::string text;
    for (const char* c = printer.CStr(); *c; ++c) {
        if (*c == '\n') {
            if (!text.empty() && text.back() != '\n')
                text += "\r\n";
            continue;
        }
        text += *c;
    }
    return text;
}

bool CupboardsController::SaveProjectAs()
{
    std::vector<LayerColor> layers;
    const std::unique_ptr<KlasaDwx> model = BuildDwxModel(layers);

    const fs::path folder = CupboardProjectsFolder();
    std::error_code ec;
    if (folder.empty() || (fs::create_directories(folder, ec), !fs::is_directory(folder, ec))) {
        SaveFailed(folder.empty() ? fs::path("projectsdir") : folder);
        return false;
    }

    QString name = OpenedProjectName;
    fs::path dwx;
    while (true) {
        const std::optional<QString> typed = host_ ? host_->AskDesignName(name) : std::nullopt;
        if (!typed)
            return false;
        name = KeepDesignNameCharacters(*typed);
        if (name.trimmed().isEmpty()) {
            // A name of nothing but the extension would be a hidden file.
            tessavo::ui::ShowMessageText(MessageStyle::Information,
                                         QStringLiteral("Please type a name for the design.\n") +
                                             _TLUM.GetText(291) + QStringLiteral(" a-z, A-Z, 0-9, _ -"),
                                         tessavo::ui::kDefaultCaption, 291);
            continue;
        }
        dwx = folder / (name.toStdString() + ".dwx");
        if (!fs::exists(dwx, ec))
            break;
        if (tessavo::ui::ShowMessageCaptioned(MessageStyle::Question,
                                              _TLUM.GetText(244) + QStringLiteral("\r\n") + _TLUM.GetText(325),
                                              QStringLiteral("Info"), 244) == MessageAnswer::Yes)
            break;
    }

    if (host_)
        host_->SetProjectName(name);
    fs::path cpf = dwx, xml = dwx, jpg = dwx;
    cpf.replace_extension(".cpf");
    xml.replace_extension(".xml");
    jpg.replace_extension(".jpg");

    // Everything is made before any file is touched, and the four files
    // replace those of an existing design together: a save that fails half
    // way must not leave a new model beside old names, price and picture.
    std::vector<std::uint8_t> dwxBytes;
    if (model->EncodeDwx(dwxBytes) != DwxError::None) {
        SaveFailed(dwx);
        return false;
    }
    const std::string cpfBytes = ProjectFileBytes();
    const std::string xmlBytes = LayerTexturesXml(layers);
    const std::string jpgBytes = PreviewJpegBytes();
    if (jpgBytes.empty()) {
        SaveFailed(jpg);
        return false;
    }
    const std::vector<tessavo::platform::FileReplacement> files = {
        {dwx, std::string_view(reinterpret_cast<const char*>(dwxBytes.data()), dwxBytes.size()), 0644},
        {cpf, cpfBytes, tessavo::platform::ExistingFileMode(cpf, 0644)},
        {xml, xmlBytes, 0644},
        {jpg, jpgBytes, 0644},
    };
    std::size_t failed = 0;
    if (!tessavo::platform::ReplaceFilesWith(files, &failed)) {
        SaveFailed(files[failed].target);
        return false;
    }
    KeepAsSaved();
    tessavo::ui::ShowMessageText(MessageStyle::Information, _TLUM.GetText(18), -1, 18);
    return true;
}

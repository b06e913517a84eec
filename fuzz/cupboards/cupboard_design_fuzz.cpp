// A cupboard design file, read by the designer as the program reads a design
// chosen in the gallery: the decoder, then the placing of its cupboards
// against a small catalogue (the designer runs without a view here: the
// scene needs GL, the placing does not).
//
// A file that does not decode leaves an empty design. One that decodes gives
// one cupboard for each record the catalogue has and that is usable, each of
// a catalogue element; the design saved again reads back with the same
// cupboards and nothing left out.
//
// The seed files are the designer's own saves: run the target with
// TESSAVO_FUZZ_WRITE_SEEDS=<folder> to write them again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "cupboards/CupboardProjectFile.h"
#include "cupboards/CupboardsController.h"
#include "document/ObjectsManager.h"
#include "fuzz/support/fuzz_files.h"

using namespace tessavo::cupboards;

namespace {

constexpr std::int32_t kDatabase = 5;

// A catalogue element without a model file.
class PlainElement : public TElement {
public:
    bool LoadModel() override { return false; }
};

struct Designer {
    std::unique_ptr<TObjectsManager> doc;
    std::unique_ptr<CupboardsController> controller;
};

Designer& TheDesigner()
{
    static Designer* d = [] {
        auto* made = new Designer;
        made->doc = std::make_unique<TObjectsManager>();
        made->doc->SceneFollower().CreateViewRecord();
        auto db = std::make_unique<TElemBase>(nullptr);
        db->DatabaseId = kDatabase;
        struct Spec {
            int id;
            const char* name;
            const char* code;
            int orderKind;
        };
        for (const Spec& s : {Spec{31, "Base 600", "C-31", 0}, Spec{32, "Wall 400", "C-32", 0},
                              Spec{33, "Tall 600", "C-33", 0}, Spec{34, "Door 800", "D-34", 3}}) {
            auto* e = new PlainElement;
            e->Name = s.name;
            e->GetBaseData()->Id = s.id;
            e->GetBaseData()->Name = s.name;
            e->GetBaseData()->SyncCode = s.code;
            e->GetBaseData()->OrderKind = s.orderKind;
            e->GetBaseData()->SetSize(600, 560, 850);
            db->Elements->Add(e);
        }
        made->doc->Services().SetElementDatabase(std::move(db));
        made->controller = std::make_unique<CupboardsController>(*made->doc, nullptr);
        return made;
    }();
    return *d;
}

void WriteSeeds(const std::filesystem::path& folder)
{
    Designer& d = TheDesigner();
    std::filesystem::create_directories(folder);
    const TElemBase* db = d.doc->Services().GetElementDatabase();
    struct Put {
        int id;
        float x, y, elevation, angle;
    };
    const std::vector<std::vector<Put>> designs = {
        {{31, 0, 0, 0, 0}, {31, 600, 0, 0, 0}, {32, 0, 0, 1450, 0}, {33, 1200, 0, 0, 0}},
        {{33, 0, 0, 0, 90}, {31, 0, 600, 0, 90}, {34, 1500, -75, 0, 0}},
    };
    int n = 0;
    for (const auto& design : designs) {
        d.controller->Clear();
        for (const Put& p : design) {
            auto* e = new TElementEx(db->FindElementById(p.id, false));
            e->X = p.x;
            e->Y = p.y;
            e->Elevation = p.elevation;
            e->SetAngle(p.angle);
            d.controller->Cupboards()->Add(e);
        }
        std::ofstream(folder / ("design" + std::to_string(++n) + ".prj"), std::ios::binary)
            << d.controller->ProjectFileBytes();
    }
    d.controller->Clear();
}

// Every cupboard is of an element of the catalogue.
void CheckCupboards(Designer& d)
{
    const TElemBase* db = d.doc->Services().GetElementDatabase();
    for (TElement* e : d.controller->Cupboards()->Items()) {
        auto* p = dynamic_cast<TElementEx*>(e);
        if (!p || !p->GetBaseData() || db->FindElementById(p->GetBaseData()->Id, false) == nullptr)
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* seeds = std::getenv("TESSAVO_FUZZ_WRITE_SEEDS")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Designer& d = TheDesigner();
    const std::filesystem::path file = tessavo::fuzz::Folder() / "design.prj";
    tessavo::fuzz::Write(file, data, size);

    CupboardProject project;
    const CupboardFileError decoded =
        DecodeCupboardProject(std::string(reinterpret_cast<const char*>(data), size), project);

    d.controller->Clear();
    const bool loaded = d.controller->ReadProjectFile(file);
    const int count = d.controller->Cupboards()->Count();
    if (decoded != CupboardFileError::None) {
        if (loaded || count != 0 || d.controller->LastReadError() != decoded)
            __builtin_trap();
        return 0;
    }
    if (loaded != !project.records.empty() ||
        count + d.controller->LastReadSkipped() != static_cast<int>(project.records.size()))
        __builtin_trap();
    CheckCupboards(d);

    // Saved again, the design reads back whole.
    const std::string saved = d.controller->ProjectFileBytes();
    tessavo::fuzz::Write(file, reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size());
    d.controller->Clear();
    if (d.controller->ReadProjectFile(file) != (count > 0) || d.controller->Cupboards()->Count() != count ||
        d.controller->LastReadSkipped() != 0)
        __builtin_trap();
    CheckCupboards(d);
    return 0;
}

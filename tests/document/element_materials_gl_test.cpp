// Materials on the shared model of a catalogue element: textures by layer
// name or from a project's layer list, plain colours, glass, a texture dropped
// on an element, and the mesh of a new element made from the dragged one.
#include "tests/document/document_fixture.h"

#include <QImage>
#include <QTemporaryDir>

#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "model3d/KlasaDwx.h"
#include "model3d/Object3D.h"
#include "tests/document/document_access.h"

using namespace doctest;

namespace {

// Gives null when the mesh has no layer of that name. The result points into the mesh, so it has
// to be looked up again once a rebuild has replaced that mesh.
const TObject3DLayer* LayerNamed(const TObject3D* mesh, const std::string& name)
{
    const int i = mesh->FindLayerByName(name);
    return i < 0 ? nullptr : mesh->Layer(i);
}

// A model written as a model file, each layer one mesh of its name.
DwxError WriteModel(const TObject3D& model, const std::string& path)
{
    // Names, faces and colours are pushed once per layer, so index li means the same layer in all
    // three lists. BuildDwxPart(li) runs after the faces of that layer are in, and scale, bounds
    // and base point follow once every layer is there.
    KlasaDwx k;
    for (int li = 0; li < model.LayerCount(); ++li) {
        const TObject3DLayer* l = model.Layer(li);
        k.Definition.MeshNames.push_back(l->GetName());
        std::vector<CfaceF> faces;
        for (const auto& f : l->Faces()) {
            CfaceF q;
            for (int c = 0; c < 4; ++c)
                q.Corners[c] = {static_cast<float>(f->Corner(c).x), static_cast<float>(f->Corner(c).y),
                                static_cast<float>(f->Corner(c).z)};
            q.EdgeFlags = static_cast<std::uint8_t>(f->EdgeMask());
            k.TransformQuad(q);
            faces.push_back(q);
        }
        k.Definition.vcF.push_back(faces);
        k.BuildDwxPart(li);
        k.Definition.MeshColors.push_back(0xFFFFFF);
    }
    k.ComputeDwxScale();
    k.ComputeBounds();
    k.SetBasePoint(1, nullptr);
    return k.WriteDwxFile(path);
}

}  // namespace

// Adds a temporary directory for pictures and a list that owns the material textures. The
// catalogue records get plain pointers to them, and these stay valid as the vector grows, since
// only the unique_ptrs move.
class ElementMaterials : public DocumentGL {
protected:
    void SetUp() override
    {
        DocumentGL::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // A material texture with a picture file (file empty: a plain colour).
    TTeksturaElementu* Texture(const std::string& file, float w, float h, int colour = 0xFFFFFF,
                               float transparency = 100.0f)
    {
        auto t = std::make_unique<TTeksturaElementu>();
        // Ids count up from 1 in the order the textures are made. A test that needs a certain id
        // sets it afterwards.
        t->Id = static_cast<int>(textures.size()) + 1;
        t->Width = w;
        t->Height = h;
        t->Colour = colour;
        t->Transparency = transparency;
        if (!file.empty()) {
            t->TextureFilePath = (dir.path() + "/" + QString::fromStdString(file)).toStdString();
            // Several textures may share one file, so the picture is written only the first time.
            // Its 8 by 8 pixels do not matter, as the size of the material comes from w and h.
            if (!QFile::exists(QString::fromStdString(t->TextureFilePath))) {
                QImage picture(8, 8, QImage::Format_RGB32);
                picture.fill(Qt::darkCyan);
                EXPECT_TRUE(picture.save(QString::fromStdString(t->TextureFilePath)));
            }
        }
        textures.push_back(std::move(t));
        return textures.back().get();
    }

    QTemporaryDir dir;
    std::vector<std::unique_ptr<TTeksturaElementu>> textures;
};

TEST_F(ElementMaterials, TheWindowsGlassLayers)
{
    BuildRoom(false, true);
    // Called directly, without a scene rebuild, so the checks read the catalogue model that
    // elements of this kind share and not a placed mesh.
    TObjectsManagerTestAccess::ApplyElementMaterials(*doc, window);
    const TObject3D* model = window->GetModel();
    struct Case {
        const char* layer;
        bool glass;
    };
    // Both SZYBA and OKNO-S count as glass by name alone. Glass gets transparency 50 with red
    // 178.5/255 = 0.7 and blue 204/255 = 0.8, while the frame stays at 100 with full blue.
    for (const Case c : {Case{"RAMA", false}, Case{"SZYBA", true}, Case{"OKNO-S", true}}) {
        const TObject3DLayer* l = LayerNamed(model, c.layer);
        ASSERT_NE(l, nullptr) << c.layer;
        EXPECT_EQ(l->Params.Transparency, c.glass ? 50 : 100) << c.layer;
        EXPECT_FLOAT_EQ(l->Params.Color[2], c.glass ? 204.0f / 255.0f : 1.0f) << c.layer;
        if (c.glass) {
            EXPECT_FLOAT_EQ(l->Params.Color[0], 178.5f / 255.0f) << c.layer;
        }
    }
    EXPECT_TRUE(window->MaterialsApplied);
    // The rebuilt scene draws the glass after the opaque objects.
    doc->SceneFollower().RebuildScene();
    EXPECT_TRUE(window->Object3D->HasTransparentLayer());
    // Blending mixes a surface with what is already drawn, so the window has to be last in the
    // list for the room to show through it.
    EXPECT_EQ(View()->GetObjects().back(), window->Object3D);
}

TEST_F(ElementMaterials, RecordsByLayerNameTextureOrColourAndTheirTransparency)
{
    TestElement* c = Catalogue("basin", SlabModel("UMYWALKA", {"KORPUS", "BLAT", "NOGA", "SZKLO"}, 600, 400, 800));
    // 50.5 tells the two conversions apart: cut off it gives 50, as for this material, and rounded
    // it gives 51, as for the tile texture below.
    TTeksturaElementu* marble = Texture("marble.png", 300, 300, 0xFFFFFF, 50.5f);
    // The colour keeps red in its lowest byte, so 0x0000FF is pure red and the layer is expected
    // to have red 1 and green 0.
    TTeksturaElementu* red = Texture("", 100, 100, 0x0000FF, 100.0f);
    auto tile = std::make_unique<TTileTexture>();
    tile->Width = tile->Height = 200;
    tile->Transparency = 50.5f;
    tile->GLTextureId = 0;
    TTeksturyObiektu* records = c->GetObjectTextures();
    records->Add(marble, 0, "BLAT");
    records->Add(red, 0, "KORPUS");
    records->Add(tile.get(), 0, "NOGA");
    // Index 2 is the tile's record, the third one added. The flag says that its texture is a tile
    // texture and not a material, so the order of the Add calls matters here.
    records->GetAt(2)->TileTexture = 1;
    records->Add(marble, 0, "SZKLO");
    TElementEx* e = Place(c, 2000, 1500);
    TObjectsManagerTestAccess::ApplyElementMaterials(*doc, e);
    const TObject3D* m = c->GetModel();

    const TObject3DLayer* blat = LayerNamed(m, "BLAT");
    EXPECT_EQ(blat->GetTextureFileName(), marble->TextureFilePath);
    EXPECT_EQ(blat->TextureWidth, 300);
    EXPECT_EQ(blat->Params.Transparency, 50) << "a material's transparency is truncated";
    const TObject3DLayer* korpus = LayerNamed(m, "KORPUS");
    EXPECT_FLOAT_EQ(korpus->Params.Color[0], 1.0f);
    EXPECT_FLOAT_EQ(korpus->Params.Color[1], 0.0f);
    EXPECT_EQ(korpus->GetTextureFileName(), "");
    const TObject3DLayer* noga = LayerNamed(m, "NOGA");
    EXPECT_EQ(noga->Params.Transparency, 51) << "a tile texture's transparency is rounded";
    // A glass name with a record below 100 percent keeps that record's look.
    const TObject3DLayer* szklo = LayerNamed(m, "SZKLO");
    // Glass would give 50 as well, so this number alone does not show which rule won. The marble
    // file name checked next shows that the record's texture is on the layer.
    EXPECT_EQ(szklo->Params.Transparency, 50);
    EXPECT_EQ(szklo->GetTextureFileName(), marble->TextureFilePath);

    // Once applied, nothing changes again.
    e->LayerColours["BLAT"] = sColor{0.0f, 1.0f, 0.0f, 0.0f};
    // MaterialsApplied is already set, so the green just put into LayerColours is not used. If it
    // were, BLAT would lose its marble, because a colour replaces the texture.
    TObjectsManagerTestAccess::ApplyElementMaterials(*doc, e);
    EXPECT_EQ(LayerNamed(m, "BLAT")->GetTextureFileName(), marble->TextureFilePath);
}

TEST_F(ElementMaterials, AProjectsLayerListAndColoursComeFirstAndAreUsedOnce)
{
    TestElement* c = Catalogue("cabinet", SlabModel("SZAFKA", {"FRONT", "BOK", "BLAT"}, 600, 500, 800));
    c->GetBaseData()->CupboardType = 11;
    TTeksturaElementu* oak300 = Texture("oak.png", 300, 300);
    // Same file and same layer name as oak300, so only the size can tell the two records apart.
    TTeksturaElementu* oak600 = Texture("oak.png", 600, 600);
    TTeksturaElementu* white = Texture("white.png", 100, 100);
    TTeksturyObiektu* records = c->GetObjectTextures();
    records->Add(white, 0, "");  // any layer
    records->Add(oak300, 0, "OAK");
    records->Add(oak600, 0, "OAK");
    TElementEx* e = Place(c, 2000, 1500);
    // Pairs: layer name with the width, material with the height.
    e->SavedLayerTextures = std::make_unique<TSavedLayerTextures>(
        TSavedLayerTextures{{"FRONT", 600}, {"oak", 600}, {"BOK", 0}, {"oak", 600}});
    e->LayerColours["BLAT"] = sColor{1.0f, 0.5f, 0.0f, 0.0f};
    TObjectsManagerTestAccess::ApplyElementMaterials(*doc, e);
    const TObject3D* m = c->GetModel();

    // The saved list is read two entries at a time. FRONT with 600 and oak with 600 ask for 600 by
    // 600, which skips oak300 although it comes first among the records.
    EXPECT_EQ(LayerNamed(m, "FRONT")->TextureWidth, 600) << "the record of that size";
    // The second pair also carries a height of 600, but a width of 0 turns the size check off, so
    // the 300 wide record is taken.
    EXPECT_EQ(LayerNamed(m, "BOK")->TextureWidth, 300) << "width 0: by file name alone, the first";
    const TObject3DLayer* blat = LayerNamed(m, "BLAT");
    EXPECT_EQ(blat->GetTextureFileName(), "") << "the colour overrides the layer's record";
    EXPECT_FLOAT_EQ(blat->Params.Color[0], 1.0f);
    // The colour passes through a whole byte: 0.5 * 255 = 127.5 is cut to 127, so the layer holds
    // 127/255 and not exactly 0.5.
    EXPECT_FLOAT_EQ(blat->Params.Color[1], 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(blat->Params.Color[2], 0.0f);
    EXPECT_EQ(blat->Params.Transparency, 40) << "cupboard type 11";
    // Both the saved list and the colours are used up by the call. From here on the look is held
    // by the model's layers alone.
    EXPECT_EQ(e->SavedLayerTextures, nullptr);
    EXPECT_TRUE(e->LayerColours.empty());
}

// A project names a layer's texture in Windows-1250 (byte B9 is "ą");
// the catalogue's texture files are UTF-8 paths.
TEST_F(ElementMaterials, ALayerTextureWithAPolishNameIsFoundByItsFileName)
{
    TestElement* c = Catalogue("cabinet", SlabModel("SZAFKA", {"FRONT", "BOK"}, 600, 500, 800));
    TTeksturaElementu* white = Texture("white.png", 100, 100);
    TTeksturaElementu* oak = Texture("dąb_naturalny.png", 600, 600);
    TTeksturyObiektu* records = c->GetObjectTextures();
    records->Add(white, 0, "");
    records->Add(oak, 0, "DREWNO");
    TElementEx* e = Place(c, 2000, 1500);
    // The literal is split after \xb9 because a hex escape takes in every hex digit that follows,
    // and the b of the name is one.
    e->SavedLayerTextures = std::make_unique<TSavedLayerTextures>(
        TSavedLayerTextures{{"FRONT", 600}, {"d\xb9" "b_naturalny", 600}});
    TObjectsManagerTestAccess::ApplyElementMaterials(*doc, e);
    // The single byte B9 has to become the two UTF-8 bytes of the letter before the names can
    // match. The saved name has neither directory nor extension, so those parts of the path do not
    // count.
    EXPECT_EQ(LayerNamed(c->GetModel(), "FRONT")->GetTextureFileName(), oak->TextureFilePath);
    // BOK is not in the saved list and still gets the record for any layer, so a saved list does
    // not switch the records off for the other layers.
    EXPECT_EQ(LayerNamed(c->GetModel(), "BOK")->GetTextureFileName(), white->TextureFilePath);
}

TEST_F(ElementMaterials, ADroppedTextureMarksTheElementsAndReachesTheirNextMesh)
{
    BuildRoom();
    TestElement* c = Catalogue("chair", SlabModel("KRZESLO", {"SIEDZISKO", "NOGI"}, 400, 400, 900));
    TestElement* other = Catalogue("table", SlabModel("STOL", {"BLAT"}, 800, 800, 750));
    TElementEx* a = Place(c, 1000, 1000);
    TElementEx* b = Place(c, 2000, 1000);
    TElementEx* t = Place(other, 3000, 2000);
    doc->SceneFollower().RebuildScene();
    // The rebuild has cleared every mark, so any mark found below comes from the texture call.
    ASSERT_FALSE(a->RebuildNeeded || b->RebuildNeeded || t->RebuildNeeded);

    TTeksturaElementu* velvet = Texture("velvet.png", 150, 150);
    TTeksturyObiektu* records = c->GetObjectTextures();
    records->Add(velvet, 0, "SIEDZISKO");
    // The drop puts the texture on the picked element's mesh, then on the model.
    a->Object3D->SetLayerMaterial(Textures(), a->Object3D->FindLayerByName("SIEDZISKO"), "",
                                  velvet->TextureFilePath, 150, 150, true, 0.0f, 0xFFFFFF, 100.0f, false);
    // The name is given in lower case on purpose: it still has to find the layer SIEDZISKO.
    doc->SetElementLayerTexture(a, "siedzisko", records->GetAt(0));
    EXPECT_TRUE(a->RebuildNeeded);
    EXPECT_FALSE(b->RebuildNeeded) << "only the given element is marked";
    // The texture is put on the shared model as well as marking the element. Without that, the
    // rebuild below would copy a plain model and lose what was dropped.
    EXPECT_EQ(LayerNamed(c->GetModel(), "SIEDZISKO")->GetTextureFileName(), velvet->TextureFilePath);
    doc->SceneFollower().RebuildScene();
    EXPECT_EQ(LayerNamed(a->Object3D, "SIEDZISKO")->GetTextureFileName(), velvet->TextureFilePath);
    EXPECT_EQ(LayerNamed(a->Object3D, "SIEDZISKO")->TextureWidth, 150);

    // Without an element every element is marked, also one without the layer.
    doc->SetElementLayerTexture(nullptr, "SIEDZISKO", records->GetAt(0));
    // The table has only a BLAT layer and is marked too: with no element given, the marking does
    // not look at layer names.
    EXPECT_TRUE(a->RebuildNeeded && b->RebuildNeeded && t->RebuildNeeded);
    doc->SceneFollower().RebuildScene();
    EXPECT_FALSE(a->RebuildNeeded || b->RebuildNeeded || t->RebuildNeeded);
    // A new chair is copied from the textured model.
    TElementEx* d = Place(c, 3000, 1000);
    doc->SceneFollower().RebuildScene();
    // This chair was placed after the drop and never given a texture itself, so its look can only
    // come from the model.
    EXPECT_EQ(LayerNamed(d->Object3D, "SIEDZISKO")->GetTextureFileName(), velvet->TextureFilePath);
}

TEST_F(ElementMaterials, ANewElementShowsTheDraggedElementsTexturesAtOnce)
{
    BuildRoom();
    TestElement* c = Catalogue("bath", SlabModel("WANNA", {"OBUDOWA", "WNETRZE"}, 1700, 700, 550));
    TTeksturaElementu* mosaic = Texture("mosaic.png", 250, 250);
    c->GetObjectTextures()->Add(mosaic, 0, "MOZAIKA");  // not a layer name: found by file only
    doc->Services().CreateTemporaryElement(c);
    // The dragged element's mesh carries the mosaic on its casing.
    auto dragged = std::make_unique<TObject3D>();
    dragged->Assign(c->GetModel());
    dragged->SetLayerMaterial(Textures(), dragged->FindLayerByName("OBUDOWA"), "", mosaic->TextureFilePath, 250,
                              250, true, 0.0f, 0xFFFFFF, 100.0f, false);
    // Object3D is a plain pointer, so release hands the mesh over to the dragged element and the
    // unique_ptr no longer deletes it.
    doc->Services().DraggedElement()->Object3D = dragged.release();
    doc->Services().DraggedElement()->X = PlanX(2000);
    doc->Services().DraggedElement()->Y = PlanY(1000);

    // No scene has been built since the drag began, so the mesh checked below must have been made
    // by AddElement itself.
    TElementEx* e = doc->Edits().AddElement(c, true, false);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->Object3D, nullptr);
    // The only record is for MOZAIKA, which is no layer of this model, so the records could not
    // have put the mosaic here by name. It was taken over from the dragged mesh.
    EXPECT_EQ(LayerNamed(e->Object3D, "OBUDOWA")->GetTextureFileName(), mosaic->TextureFilePath)
        << "the first element gets the textures too";
    EXPECT_EQ(LayerNamed(c->GetModel(), "OBUDOWA")->GetTextureFileName(), mosaic->TextureFilePath);
    // Adding the element ends the drag, so a pointer to the dragged element or its mesh must not
    // be kept across the call.
    EXPECT_EQ(doc->Services().DraggedElement(), nullptr);

    // Its mesh reaches the scene with the next rebuild, keeping the texture.
    doc->SceneFollower().RebuildScene();
    // Read from the element again, because the rebuild may have replaced the mesh it had before.
    ASSERT_NE(e->Object3D, nullptr);
    const auto& scene = View()->GetObjects();
    EXPECT_NE(std::find(scene.begin(), scene.end(), e->Object3D), scene.end());
    EXPECT_EQ(LayerNamed(e->Object3D, "OBUDOWA")->GetTextureFileName(), mosaic->TextureFilePath);
}

TEST_F(ElementMaterials, AUsersModelFileTexturedByLayerName)
{
    TestElement* c = Catalogue("own", nullptr);
    // A file that cannot be read leaves the element without a model, and the same element can be
    // prepared again with a good file.
    doc->Services().PrepareUserObjectModel(c, (dir.path() + "/missing.dwx").toStdString());
    EXPECT_FALSE(c->HasModel());

    const std::string file = (dir.path() + "/own.dwx").toStdString();
    ASSERT_EQ(WriteModel(*SlabModel("OWN", {"KORPUS", "DRZWI-S"}, 500, 500, 500), file), DwxError::None);
    TTeksturaElementu* walnut = Texture("walnut.png", 200, 200);
    // The record has to be there before the model is prepared: this test never applies materials
    // itself, so the textures go on while the file is loaded.
    c->GetObjectTextures()->Add(walnut, 0, "KORPUS");
    doc->Services().PrepareUserObjectModel(c, file);
    ASSERT_TRUE(c->HasModel());
    const TObject3D* m = c->GetModel();
    EXPECT_EQ(LayerNamed(m, "KORPUS")->GetTextureFileName(), walnut->TextureFilePath);
    // This layer has no record, so its name alone makes it glass, as with OKNO-S on the window.
    EXPECT_EQ(LayerNamed(m, "DRZWI-S")->Params.Transparency, 50) << "glass";
}

TEST_F(ElementMaterials, AColourSchemeShowsOnTheElementsFirstMesh)
{
    BuildRoom();
    TestElement* c = Catalogue("cabinet", SlabModel("SZAFKA", {"KORPUS", "FRONT"}, 600, 500, 800));
    TTeksturaElementu* cherry = Texture("cherry.png", 200, 200);
    // Replaces the running number from Texture, because the scheme's pair refers to its material
    // by id 77.
    cherry->Id = 77;
    c->GetObjectTextures()->Add(cherry, 0, "CHERRY");  // named for no layer: only the scheme uses it
    TKolorystyka scheme;
    scheme.Id = 5;
    scheme.Pairs.Add(TParaWarstwaMaterial{-1, 77, "FRONT"});
    c->GetColourSchemes()->Add(scheme);
    auto base = std::make_unique<TElemBase>(nullptr);
    base->ColourSchemes = std::make_unique<TKolorystykiList>();
    base->ColourSchemes->Add(scheme);
    doc->Services().SetElementDatabase(std::move(base));

    TElementEx* e = Place(c, 2000, 1500);
    // Set before the first rebuild, since that is when the mesh is made. The value matches
    // scheme.Id, which is how the element is tied to its scheme.
    e->ColourSchemeId = 5;
    doc->SceneFollower().RebuildScene();
    ASSERT_NE(e->Object3D, nullptr);
    EXPECT_EQ(LayerNamed(e->Object3D, "FRONT")->GetTextureFileName(), cherry->TextureFilePath);
    // The scheme has one pair, for FRONT, and no record names KORPUS, so that layer stays without
    // a texture.
    EXPECT_EQ(LayerNamed(e->Object3D, "KORPUS")->GetTextureFileName(), "");
}

// The designer on a real GL context: the preview picture (framed, white,
// upright, sized in whole groups of 8), glow strips in view frames only,
// layer colours read and written back byte for byte, and Save As writing the
// model, the design, the layer-texture file and the picture.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>

#include "catalogue/ElemBase.h"
#include "cupboards/CupboardProjectFile.h"
#include "cupboards/CupboardTypes.h"
#include "cupboards/ProjectsFolder.h"
#include "model3d/Object3D.h"
#include "platform/ui/DialogSeam.h"
#include "tests/cupboards/designer_fixture.h"
#include "tests/support/egl_surface.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using namespace tessavo::cupboards;
using tessavo::ui::MessageAnswer;

namespace {

// Stands in for the application window behind the designer. Each request for a design name takes
// the next entry of `names`, and an empty queue or an entry without a value answers as a cancelled
// dialog. `proposals` keeps what the dialog would have been opened with, so a test can check both
// how often it was asked and with which text.
class NamingHost : public TCupboardsHost {
public:
    void SetProjectName(const QString& n) override { name = n; }
    void ShowProjectName() override {}
    TProjectGalleryWindow* ProjectGallery() override { return nullptr; }
    std::optional<QString> AskDesignName(const QString& proposed) override
    {
        proposals.push_back(proposed);
        if (names.empty())
            return std::nullopt;
        std::optional<QString> n = names.front();
        names.pop_front();
        return n;
    }
    QString name;
    std::deque<std::optional<QString>> names;
    QStringList proposals;
};

// Needs all three channels above 245, so a background pixel slightly off pure white still counts
// as white.
bool White(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245; }

class DesignerGL : public ::testing::Test {
protected:
    // Called by each test rather than from SetUp, because the tests need views of different sizes.
    // The order matters: the data folder is redirected before a document exists, the surface is
    // built on the GL context, and the renderer is built on the surface. The view record and the
    // designer mode follow once the renderer is in place.
    void Start(int width, int height)
    {
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        gl = std::make_unique<tessavo::test::HeadlessGL>(width, height);
        surface = std::make_unique<tessavo::test::EglSurface>(*gl);
        InstallCupboardsFactory(&host);
        doc = std::make_unique<TObjectsManager>();
        auto view = std::make_unique<TMyOpenGL>(*surface, width, height);
        ASSERT_TRUE(view->ContextReady()) << view->ContextError();
        doc->SetRenderer(std::move(view));
        doc->SceneFollower().CreateViewRecord();
        // The document takes ownership of the database; the raw pointer is kept so that Catalogue
        // can add to it later, and is valid only while the document lives.
        auto db = std::make_unique<TElemBase>(nullptr);
        database = db.get();
        doc->Services().SetElementDatabase(std::move(db));
        doc->SceneFollower().SetViewMode(TSceneMode::CupboardDesigner);
        designer = DesignerOf(*doc);
        ASSERT_NE(designer, nullptr);
    }
    void TearDown() override
    {
        // The document goes first because its renderer draws on the surface, and the surface goes
        // before the context it was made from. The factory is cleared because it was given the
        // address of this fixture's host.
        doc.reset();
        TObjectsManager::SetCupboardsFactory(nullptr);
        surface.reset();
        gl.reset();
    }
    cupboardtest::CatalogueCupboard* Catalogue(int type, float width, float depth, float height, float price = 0,
                                               std::vector<std::string> layers = {"KORPUS"})
    {
        // Ids follow the number of elements already listed, so the first cupboard of a test is
        // "cupboard1" with the sync code "S1". The project file written by hand in the layer
        // colour test relies on exactly these names.
        const int id = static_cast<int>(database->Elements->Count()) + 1;
        auto* c = new cupboardtest::CatalogueCupboard(id, "cupboard" + std::to_string(id), type, width, depth,
                                                      height, price, std::move(layers));
        database->Elements->Add(c);
        return c;
    }
    TElementEx* Place(TElement* c, float x, float y, float elevation)
    {
        TElementEx* e = doc->Edits().AddElement(c, false, false);
        e->X = x;
        e->Y = y;
        e->Elevation = elevation;
        e->SetAngle(270.0f);  // as the designer turns them: width along y
        return e;
    }
    std::string ReadAll(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    tessavo::test::TempDir data;
    NamingHost host;
    std::unique_ptr<tessavo::test::HeadlessGL> gl;
    std::unique_ptr<tessavo::test::EglSurface> surface;
    std::unique_ptr<TObjectsManager> doc;
    TElemBase* database = nullptr;
    CupboardsController* designer = nullptr;
};

}  // namespace

// Checks the framing by where the coloured pixels lie: one cupboard low on the left and one high
// on the right make both an upside-down and a mirrored picture fail.
TEST_F(DesignerGL, ThePreviewShowsTheCupboardsUprightOnWhite)
{
    // Neither side is a multiple of 8, so the picture has to be cut down: 803 becomes 100 * 8 =
    // 800 and 605 becomes 75 * 8 = 600.
    Start(803, 605);
    // A low cupboard to the left (-y) and a high one to the right (+y).
    Place(Catalogue(0, 600, 560, 300), 4790, -1000, 0);
    // Only 300 deep, so its x is 4920 instead of 4790: 4920 + 150 and 4790 + 280 both put the back
    // at 5070.
    Place(Catalogue(0, 600, 300, 300), 4920, 1000, 1500);
    doc->SceneFollower().RebuildScene();
    TElementEx* selected = dynamic_cast<TElementEx*>(designer->Cupboards()->GetAt(0));
    doc->Services().SetSelected(selected);
    // A copy, not a reference, since the renderer's own camera is what the preview moves while it
    // frames the design.
    const Kamera before = doc->SceneFollower().GetRenderer()->GetCamera();

    const QImage picture = designer->RenderPreview();
    ASSERT_EQ(picture.size(), QSize(800, 600));
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    if (const char* shots = std::getenv("TESSAVO_TEST_SHOTS"))  // to look at it
        picture.save(QString::fromLocal8Bit(shots) + QStringLiteral("/cupboard_preview.png"));
    const Kamera after = doc->SceneFollower().GetRenderer()->GetCamera();
    EXPECT_EQ(after.GetEye(), before.GetEye());
    EXPECT_EQ(after.GetDirection(), before.GetDirection());
    // The camera comes back after the preview but the selection does not: it is cleared both in
    // the renderer and on the element itself.
    EXPECT_EQ(doc->SceneFollower().GetRenderer()->State().SelectedId(), -1);  // nothing is drawn selected
    EXPECT_FALSE(selected->Selected);

    // White around, cupboards inside: the top rows show the high one on
    // the right, the bottom rows the low one on the left.
    for (QPoint p : {QPoint(0, 0), QPoint(799, 0), QPoint(0, 599), QPoint(799, 599)})
        EXPECT_TRUE(White(picture.pixel(p))) << p.x() << "," << p.y();
    // Counts the pixels that are not white in rows y0 up to but not including y1, split at the
    // middle of the 800 columns: x = 399 counts as left, x = 400 as right.
    auto columns = [&](int y0, int y1) {
        int left = 0, right = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 800; ++x)
                if (!White(picture.pixel(x, y)))
                    ++(x < 400 ? left : right);
        return std::pair{left, right};
    };
    // The top and bottom thirds of the 600 rows; the middle third is left out, so the two
    // cupboards need not be separated at an exact row.
    const auto [topLeft, topRight] = columns(0, 200);
    const auto [bottomLeft, bottomRight] = columns(400, 600);
    // Each half of a band has 400 * 200 = 80000 pixels, so 1000 asks for a clearly visible
    // cupboard rather than a few stray pixels, while the opposite half must be entirely white.
    EXPECT_GT(topRight, 1000);
    EXPECT_EQ(topLeft, 0);
    EXPECT_GT(bottomLeft, 1000);
    EXPECT_EQ(bottomRight, 0);
}

TEST_F(DesignerGL, AnEmptyDesignAndAViewOfNoSizeDoNotHang)
{
    Start(64, 64);
    const QImage empty = designer->RenderPreview();
    ASSERT_EQ(empty.size(), QSize(64, 64));
    // Steps of 7 from 0 reach 63, so the 10 by 10 samples include the edges and corners of the
    // picture.
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 7)
            EXPECT_TRUE(White(empty.pixel(x, y)));

    // Nothing can ever be inside a viewport of no size: the framing gives up.
    Place(Catalogue(0, 600, 560, 720), 4790, 0, 0);
    doc->SceneFollower().RebuildScene();
    // Only the width becomes 0; the height stays, so the viewport has no area although one side is
    // still valid.
    doc->SceneFollower().GetRenderer()->Resize(0, doc->SceneFollower().GetRenderer()->GetHeight());
    const Kamera before = doc->SceneFollower().GetRenderer()->GetCamera();
    EXPECT_TRUE(designer->RenderPreview().isNull());
    // Giving up must also put the camera back, not just return a null picture.
    EXPECT_EQ(doc->SceneFollower().GetRenderer()->GetCamera().GetEye(), before.GetEye());
}

// Renders one scene twice from the same viewpoint, as a preview and as an ordinary view frame, and
// compares them pixel by pixel.
TEST_F(DesignerGL, GlowStripsAreInViewFramesOnly)
{
    Start(200, 200);
    Place(Catalogue(kGlowCupboard, 600, 300, 700), 4900, 0, 800);
    doc->SceneFollower().RebuildScene();
    TMyOpenGL* view = doc->SceneFollower().GetRenderer();
    // A reference to the renderer's own camera, so the changes below apply to the renders that
    // follow. The up vector is updated last because the direction has just changed.
    Kamera& k = view->GetCamera();
    k.SetEye(Punkt(3.0, 0.0, 1.2));
    k.SetDirection(Punkt(-1.0, 0.0, 0.0));
    k.UpdateUpVector();
    const QImage preview = view->RenderToImage(true);
    const QImage frame = view->RenderToImage(false);
    // Each comparison adds 0 or 1, so this ends as the number of pixels in which the two pictures
    // differ.
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            differing += preview.pixel(x, y) != frame.pixel(x, y);
    EXPECT_GT(differing, 0);  // the frame has its grid, floor and strips
}

// Builds a project file by hand, reads it through the designer and encodes the resulting element
// again. Comparing whole files catches a changed field order, width or rounding that a check of
// single values would miss.
TEST_F(DesignerGL, LayerColoursGoRoundByteForByte)
{
    Start(64, 64);
    // The record in the file finds this cupboard by name and code, and its layers carry the names
    // used in the colour entries.
    Catalogue(0, 600, 560, 720, 0, {"KORPUS", "FRONT"});
    // Four bytes with the lowest first, whatever the machine's own byte order: 100 becomes 64 00
    // 00 00 in hex.
    auto I32 = [](std::uint32_t v) {
        std::string b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return b;
    };
    // Writes the float's bit pattern, not its converted value: 1.0f is 3F800000 in hex and is
    // written as 00 00 80 3F.
    auto F32 = [&](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return I32(u);
    };
    // The low half goes first, which makes the eight bytes run from lowest to highest like the
    // four-byte values.
    auto F64 = [&](double d) {
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        return I32(static_cast<std::uint32_t>(u)) + I32(static_cast<std::uint32_t>(u >> 32));
    };
    // A length and then the characters, with no terminator: "S1" takes 4 + 2 bytes and an empty
    // string only its four length bytes.
    auto Str = [&](const std::string& s) { return I32(static_cast<std::uint32_t>(s.size())) + s; };
    // One entry per layer, ending in its three colour values. KORPUS takes 34 bytes and FRONT 33,
    // so the section's length field below holds 67.
    const std::string entries = Str("KORPUS") + Str("") + I32(100) + I32(100) + F32(1.0f) + F32(0.0f) +
                                F32(0.2f) + Str("FRONT") + Str("") + I32(100) + I32(100) + F32(0.0f) +
                                F32(0.0f) + F32(1.0f);
    const std::string file = Str(kCupboardProjectMagic) + Str("Copyright Tessavo.") + F64(45000.0) + I32(105) +
                             Str("ELEMS_DATA") + I32(1) + I32(1) + I32(0xFFFFFFFF) + Str("cupboard1") + Str("S1") +
                             F32(270.0f) + F32(0.0f) + F32(600.0f) + F32(560.0f) + F32(720.0f) + F32(4790.0f) +
                             F32(0.0f) + F32(0.0f) + Str("COLOURS_SECTION") +
                             I32(static_cast<std::uint32_t>(entries.size())) + entries;
    const fs::path path = data.path() / "coloured.cpf";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read. Binary mode keeps the bytes from being translated.
    std::ofstream(path, std::ios::binary) << file;

    ASSERT_TRUE(designer->ReadProjectFile(path));
    auto* e = dynamic_cast<TElementEx*>(designer->Cupboards()->GetAt(0));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->Object3D, nullptr);
    EXPECT_FLOAT_EQ(e->Object3D->Layer(0)->Params.Color[2], 0.2f);
    // The date value must be the same 45000.0 that was written into the file above, or the bytes
    // would differ.
    EXPECT_EQ(EncodeCupboardProject({e}, 45000.0), file);
}

// Runs one design through three saves in a row: under a new name, over its own files, and
// cancelled. The later steps depend on the files and recorded messages of the earlier ones.
TEST_F(DesignerGL, SaveAsWritesTheFourFilesOfADesign)
{
    // Both sides are already multiples of 8, so the saved picture must have exactly this size.
    Start(400, 304);
    Place(Catalogue(0, 600, 560, 720, 10.5f, {"KORPUS", "FRONT", "UCHWYT"}), 4790, 0, 0);
    // The two prices add up to 10.5 + 20.25 = 30.75, which the layer-texture file below shows
    // rounded as 31.
    Place(Catalogue(0, 600, 560, 720, 20.25f, {"KORPUS", "FRONT", "UCHWYT"}), 4790, 600, 0);
    doc->SceneFollower().RebuildScene();
    tessavo::ui::ScriptedDialogs dialogs;

    // A name with a dot and a slash loses them; an empty one is refused.
    host.names = {QStringLiteral("./.."), QStringLiteral("../Kitchen.1")};
    designer->OpenedProjectName = QStringLiteral("proposed");
    EXPECT_TRUE(designer->HasUnsavedChanges());
    ASSERT_TRUE(designer->SaveProjectAs());
    EXPECT_FALSE(designer->HasUnsavedChanges()) << "what the save wrote counts as saved";
    // "./.." has nothing left once dots and slashes are gone, so the second request proposes an
    // empty name; "../Kitchen.1" then becomes "Kitchen1".
    EXPECT_EQ(host.proposals, (QStringList{"proposed", ""}));  // the name as the dialog kept it
    const fs::path folder = CupboardProjectsFolder();
    for (const char* name : {"Kitchen1.dwx", "Kitchen1.cpf", "Kitchen1.xml", "Kitchen1.jpg"})
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
    // Exactly four entries, so a save may not leave any temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
    EXPECT_EQ(host.name, "Kitchen1");
    EXPECT_EQ(designer->OpenedProjectName, "proposed");  // the designer's own name stays
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[0].textNumber, 291);
    EXPECT_EQ(dialogs.messages()[1].textNumber, 18);
    EXPECT_TRUE(dialogs.messages()[1].caption.isEmpty());

    // Three layers each: six parts, numbered over the whole model.
    EXPECT_EQ(ReadAll(folder / "Kitchen1.xml"),
              "<?xml version=\"1.0\"?>\r\n<LayerTextures>\r\n"
              "    <Layer layerName=\"KORPUS_0\" MaterialName=\"\"/>\r\n"
              "    <Layer layerName=\"FRONT_1\" MaterialName=\"\"/>\r\n"
              "    <Layer layerName=\"UCHWYT_2\" MaterialName=\"\"/>\r\n"
              "    <Layer layerName=\"KORPUS_3\" MaterialName=\"\"/>\r\n"
              "    <Layer layerName=\"FRONT_4\" MaterialName=\"\"/>\r\n"
              "    <Layer layerName=\"UCHWYT_5\" MaterialName=\"\"/>\r\n"
              "</LayerTextures>\r\n<info price=\"31\"/>\r\n");
    // Loaded into a fresh object, so the checks see what is in the file and not the model still in
    // memory.
    TObject3D model;
    ASSERT_TRUE(model.LoadFromFile(folder / "Kitchen1.dwx")) << DwxErrorText(model.LastDwxError());
    ASSERT_EQ(model.LayerCount(), 6);
    for (int i = 0; i < model.LayerCount(); ++i)
        EXPECT_EQ(model.Layer(i)->GetName().find("SCIANA"), std::string::npos);
    // The run's length is the model's width, its depth the model's depth.
    EXPECT_NEAR(model.NativeSize.x, 1200.0, 2.0);
    // The cupboards span -300..300 and 300..900 along y, giving the 1200 above; they stand at the
    // same x, so the depth stays that of one cupboard.
    EXPECT_NEAR(model.NativeSize.y, 560.0, 2.0);
    QImage jpg;
    ASSERT_TRUE(jpg.load(QString::fromStdString((folder / "Kitchen1.jpg").string())));
    EXPECT_EQ(jpg.size(), QSize(400, 304));
    CupboardProject project;
    ASSERT_EQ(ReadCupboardProject(folder / "Kitchen1.cpf", project), CupboardFileError::None);
    EXPECT_EQ(project.records.size(), 2u);

    // The same name again: No asks again, Yes writes over the four files.
    const std::string before = ReadAll(folder / "Kitchen1.cpf");
    // Removing a cupboard makes the second save differ from the first, so an overwrite that did
    // nothing would show.
    doc->Edits().DeleteElement(dynamic_cast<TElementEx*>(designer->Cupboards()->GetAt(1)));
    EXPECT_TRUE(designer->HasUnsavedChanges());
    // The name is needed twice, because answering No leads to another request and the same name
    // then meets the existing files again.
    host.names = {QStringLiteral("Kitchen1"), QStringLiteral("Kitchen1")};
    dialogs.answerNext(MessageAnswer::No);
    dialogs.answerNext(MessageAnswer::Yes);
    ASSERT_TRUE(designer->SaveProjectAs());
    // The dialogs object still holds the two messages of the first save, so the new ones start at
    // index 2.
    EXPECT_EQ(dialogs.messages()[2].textNumber, 244);
    EXPECT_EQ(dialogs.messages()[2].caption, "Info");
    EXPECT_EQ(dialogs.messages()[3].textNumber, 244);
    EXPECT_NE(ReadAll(folder / "Kitchen1.cpf"), before);
    // Only the 10.5 cupboard is left, and the half is rounded up to 11.
    EXPECT_NE(ReadAll(folder / "Kitchen1.xml").find("price=\"11\""), std::string::npos);

    EXPECT_FALSE(designer->HasUnsavedChanges());

    // Cancelled: nothing is written, and a change stays unsaved.
    dynamic_cast<TElementEx*>(designer->Cupboards()->GetAt(0))->Y += 40.0f;  // moved, as a drag moves it
    // The new position was written straight into the element, without going through the document's
    // edit operations, and must still be noticed.
    EXPECT_TRUE(designer->HasUnsavedChanges());
    // One queued entry without a value, which the designer sees as a cancelled dialog.
    host.names = {std::nullopt};
    EXPECT_FALSE(designer->SaveProjectAs());
    EXPECT_TRUE(designer->HasUnsavedChanges());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
}

// Saves with no cupboard placed: the layer list shrinks to a single closed tag and the price is 0,
// and the project file must still be readable.
TEST_F(DesignerGL, AnEmptyDesignSavesAsAnEmptyDesign)
{
    Start(64, 64);
    tessavo::ui::ScriptedDialogs dialogs;
    host.names = {QStringLiteral("empty")};
    ASSERT_TRUE(designer->SaveProjectAs());
    const fs::path folder = CupboardProjectsFolder();
    EXPECT_EQ(ReadAll(folder / "empty.xml"),
              "<?xml version=\"1.0\"?>\r\n<LayerTextures/>\r\n<info price=\"0\"/>\r\n");
    TObject3D model;
    // Accepts any of three outcomes for the model file: it loads, it was not written at all, or it
    // yields no layers.
    EXPECT_TRUE(model.LoadFromFile(folder / "empty.dwx") || model.LastDwxError() == DwxError::FileMissing ||
                model.LayerCount() == 0);
    designer->Clear();
    // An empty design reads, and says it loaded nothing.
    EXPECT_FALSE(designer->ReadProjectFile(folder / "empty.cpf"));
    // Reading returns false for an empty design just as for a failure, so the error value is what
    // tells the two apart.
    EXPECT_EQ(designer->LastReadError(), CupboardFileError::None);
    EXPECT_EQ(designer->Cupboards()->Count(), 0);
}

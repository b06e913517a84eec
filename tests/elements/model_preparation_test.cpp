// A catalogue element's model asked for on the GUI thread of a program with
// windows is read and prepared on the program's model queue, not on the GUI
// thread, unless its file is small and plain: the element waits for it as
// for a file on its way, and takes it once the fetched-later listeners have
// heard of it.
#include "catalogue/CatalogueDownloads.h"
#include "catalogue/Element.h"
#include "catalogue/ModelPreparation.h"
#include "model3d/Object3D.h"
#include "tests/elements/element_fixtures.h"
#include "tests/model3d/model_floods.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace fs = std::filesystem;
using namespace tessavo::test;

namespace {

struct ModelPreparation : ::testing::Test {
    TempDir cache;
    fs::path folder;
    TModelPreparations queue;
    int heard = 0;
    int listener = 0;

    void SetUp() override
    {
        ResetFetchLater();
        folder = cache / "DESIGN_DATA_1";
        fs::create_directories(folder / "3d");
        TModelPreparations::SetProgram(&queue);
        listener = AddFetchedLaterListener([this] { ++heard; });
    }
    void TearDown() override
    {
        RemoveFetchedLaterListener(listener);
        TModelPreparations::SetProgram(nullptr);
        ResetFetchLater();
    }

    std::unique_ptr<TElement> CachedElement(const std::string& model, const std::string& bytes)
    {
        writeFile(folder / "3d" / (model + ".dwx"), bytes);
        auto e = std::make_unique<TElement>();
        e->GetBaseData()->SetFolderAndModelName(folder, model);
        return e;
    }

    // A model file of some megabytes: 250,000 faces of a sheet.
    static std::string LargeModel()
    {
        const std::vector<std::uint8_t> bytes = SheetDwx(500, 500);
        return std::string(bytes.begin(), bytes.end());
    }

    // The event loop turned until nothing is on its way and the listeners
    // have heard of it.
    static bool Settle()
    {
        QElapsedTimer clock;
        clock.start();
        while (CatalogueFetchesPending() > 0 && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        QCoreApplication::processEvents();
        return CatalogueFetchesPending() == 0;
    }
};

TEST_F(ModelPreparation, ACachedModelComesFromTheQueue)
{
    auto e = CachedElement("cabinet", LargeModel());
    EXPECT_EQ(e->EnsureModelFile(), TElement::ModelState::Coming);
    // Asked again meanwhile: still on its way, and not read here either.
    EXPECT_EQ(e->EnsureModelFile(), TElement::ModelState::Coming);
    EXPECT_TRUE(e->ModelComing());
    EXPECT_FALSE(e->LoadModel());
    EXPECT_FALSE(e->HasModel());
    EXPECT_EQ(CatalogueFetchesPending(), 1);

    ASSERT_TRUE(Settle());
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(e->EnsureModelFile(), TElement::ModelState::Ready);
    EXPECT_FALSE(e->ModelComing());
    ASSERT_TRUE(e->HasModel());
    const TObject3D* model = e->GetModel();
    ASSERT_EQ(model->LayerCount(), 1);
    // Prepared as a model read here is: turned, at the origin, its size
    // the element's, its smooth normals worked out for its copies.
    EXPECT_TRUE(model->Smooth);
    EXPECT_FLOAT_EQ(e->GetBaseData()->SizeX, model->NativeSize.x);
    TElement here;
    here.GetBaseData()->SetFolderAndModelName(folder, "cabinet");
    TModelPreparations::SetProgram(nullptr);
    ASSERT_EQ(here.EnsureModelFile(), TElement::ModelState::Ready);
    ASSERT_TRUE(here.LoadModel());
    const TObject3DLayer& a = *here.GetModel()->Layer(0);
    const TObject3DLayer& b = *model->Layer(0);
    ASSERT_EQ(a.FaceCount(), 250'000);
    ASSERT_EQ(a.FaceCount(), b.FaceCount());
    int differ = 0;
    for (int f = 0; f < a.FaceCount(); ++f)
        for (int k = 0; k < 4; ++k)
            differ += a.Face(f).Corner(k) == b.Face(f).Corner(k) && a.Face(f).VertexNormal(k) == b.Face(f).VertexNormal(k)
                          ? 0
                          : 1;
    EXPECT_EQ(differ, 0);
}

TEST_F(ModelPreparation, ASmallPlainModelIsReadAtOnceAndACompressedOneIsNot)
{
    auto small = CachedElement("small", MakeModel({"KORPUS"}, 600, 500, 800));
    EXPECT_EQ(small->EnsureModelFile(), TElement::ModelState::Ready);
    EXPECT_TRUE(small->LoadModel());
    EXPECT_EQ(queue.Pending(), 0u);

    // A few hundred bytes that may unpack to a hundred megabytes.
    const fs::path packed = cache / "packed.dwx";
    const std::string model = MakeModel({"KORPUS"}, 600, 500, 800);
    ASSERT_TRUE(WriteGzipFile(packed, std::vector<std::uint8_t>(model.begin(), model.end())));
    auto gzip = CachedElement("gzip", readFile(packed));
    EXPECT_EQ(gzip->EnsureModelFile(), TElement::ModelState::Coming);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(gzip->EnsureModelFile(), TElement::ModelState::Ready);
}

TEST_F(ModelPreparation, AModelThatDoesNotLoadIsUnobtainableAndLeavesTheCache)
{
    std::string damaged = LargeModel();
    damaged.resize(damaged.size() / 2);
    auto broken = CachedElement("broken", damaged);
    EXPECT_EQ(broken->EnsureModelFile(), TElement::ModelState::Coming);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(broken->EnsureModelFile(), TElement::ModelState::Unobtainable);
    EXPECT_EQ(broken->ModelFailed, 1);
    EXPECT_FALSE(broken->HasModel());
    EXPECT_FALSE(fs::exists(folder / "3d" / "broken.dwx"));
}

TEST_F(ModelPreparation, ModelsComeOneAfterAnotherAndAnElementThatWentTakesNothing)
{
    auto first = CachedElement("first", LargeModel());
    auto gone = CachedElement("gone", LargeModel());
    const std::vector<std::uint8_t> tall = SheetDwx(300, 1000);
    auto last = CachedElement("last", std::string(tall.begin(), tall.end()));
    for (auto* e : {first.get(), gone.get(), last.get()})
        EXPECT_EQ(e->EnsureModelFile(), TElement::ModelState::Coming);
    EXPECT_EQ(queue.Pending(), 3u);
    gone.reset();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(queue.Pending(), 0u);
    EXPECT_EQ(first->EnsureModelFile(), TElement::ModelState::Ready);
    EXPECT_EQ(last->EnsureModelFile(), TElement::ModelState::Ready);
    // Each took its own file's model.
    EXPECT_EQ(last->GetModel()->Layer(0)->FaceCount(), 300'000);
    EXPECT_EQ(first->GetModel()->Layer(0)->FaceCount(), 250'000);
}

TEST_F(ModelPreparation, AQueueThatGoesLeavesNothingWaiting)
{
    auto e = CachedElement("cabinet", LargeModel());
    {
        TModelPreparations own;
        TModelPreparations::SetProgram(&own);
        EXPECT_EQ(e->EnsureModelFile(), TElement::ModelState::Coming);
        EXPECT_EQ(CatalogueFetchesPending(), 1);
    }
    EXPECT_EQ(TModelPreparations::Program(), nullptr);
    EXPECT_TRUE(Settle());
    EXPECT_FALSE(e->HasModel());
    // Asked again, without a queue now: read where it is asked for.
    EXPECT_EQ(e->EnsureModelFile(), TElement::ModelState::Ready);
    EXPECT_TRUE(e->LoadModel());
}

}  // namespace

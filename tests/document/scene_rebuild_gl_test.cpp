// The scene built from the document: ceiling, floor, walls and elements.
#include "tests/document/document_fixture.h"

using namespace doctest;

class SceneRebuild : public DocumentGL {};

TEST_F(SceneRebuild, SmokeRoom)
{
    BuildRoom(true, true);
    doc->RebuildScene();
    EXPECT_TRUE(doc->sceneBuilt);
}

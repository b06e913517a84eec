// The project file: the document's writer, its reader (the bytes are read by
// document/ProjectFileReader.cpp, then fitted to the catalogue and the walls
// read, then swapped in) and the thumbnail (layout in document/ProjectFile.h).
#include "document/ProjectFile.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <unordered_map>
#include <utility>

#include "catalogue/ElemBase.h"
#include "catalogue/ElementEx.h"
#include "catalogue/ElementList.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "document/DocumentTrace.h"
#include "document/ObjectsManager.h"
#include "platform/region/TPoint.h"
#include "document/UsedTiles.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "geometry/GlobalClasses/StringStream.h"
#include "catalogue/LayerTileBindings.h"
#include "model3d/Object3D.h"
#include "model3d/Object3DLayer.h"
#include "model3d/TileInserts.h"
#include "platform/image/Image.h"
#include "resources/Tlumaczenie.h"
#include "view3d/MyOpenGL.h"
#include "walls/Walls.h"
#include "walls/WallsBlock.h"

namespace {

// The six zones that carry tile grids and inserts, in file order.
constexpr const char* kTiledZones[] = {"SCIANA_PLYTKI",  "SCIANA_DECOR",  "SCIANA_KOLOR",
                                       "SCIANA2_PLYTKI", "SCIANA2_DECOR", "SCIANA2_KOLOR"};

// Both names go through WallZoneIndex, so whatever spelling it resolves to one of the six zones is
// accepted. TakeTiles relies on this before it uses the index of an inserted tile's zone.
bool IsTiledZone(const std::string& key)
{
    for (const char* z : kTiledZones)
        if (WallZoneIndex(key) == WallZoneIndex(z))
            return true;
    return false;
}

// The texture's file name without folder and extension, as a file stores it.
std::string FileStem(const std::string& path)
{
    // Either slash ends the folder part, so paths of both styles work. Just the last dot cuts:
    // "tiles/oak.v2.jpg" becomes "oak.v2", and a name without a dot stays whole.
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return tessavo::AnsiFromPath(name);
}

// Converts toward zero, 45.9 to 45 and -45.9 to -45, without the undefined cast of a value out of
// range. 2147483520 is the largest float below 2^31, so from there up the int32 maximum is given;
// not-a-number and the infinities give 0.
std::int32_t TruncatedInt(float v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= 2147483520.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Now as the file stores it: days since 30 December 1899, local time, the
// fraction the time of day.
double SavedAtNow()
{
    // The local clock fields are read back by timegm as if they were UTC, which leaves the local
    // offset inside the count. 25569 is the number of days from 30 December 1899 to 1 January
    // 1970, so noon on that January day gives 25569.5. A failed conversion gives 0.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return 0.0;
    const std::time_t asUtc = timegm(&local);
    return static_cast<double>(asUtc) / 86400.0 + 25569.0;
}

// The plan frame a project file keeps its elements' places in: the plan
// fitted to the walls as they are saved (the room centred in the plan
// space), as project files have always had it. The room keeps its places
// in its own frame (kRoomPlanOffset); the file's is made only here.
TProjectFileHeader SavedPlanFrame(const TWalls* walls, const void* viewRecord)
{
    // Without walls the scale is 1 and both offsets are kRoomPlanOffset, which makes ToPlanFrame
    // and FromPlanFrame return the place unchanged. With walls, the first value of each range
    // becomes the offset; the second lands in high and is not used.
    TProjectFileHeader frame;
    frame.PlanScale = 1.0f;
    frame.PlanOffsetX = frame.PlanOffsetY = kRoomPlanOffset;
    if (!walls)
        return frame;
    float high = 0.0f;
    frame.PlanScale = TWalls::GetPlanScale(viewRecord);
    walls->GetPlanRangeX(viewRecord, frame.PlanOffsetX, high);
    walls->GetPlanRangeY(viewRecord, frame.PlanOffsetY, high);
    return frame;
}

// A place of the room (its millimetres) in a file's plan frame, and a place
// of a file's frame in the room's.
float ToPlanFrame(float place, float scale, float offset)
{
    // A place 2000 beyond kRoomPlanOffset, at scale 0.1 and offset 50, becomes 250. The sum is
    // done in double and rounded to float once, at the end.
    return static_cast<float>((static_cast<double>(place) - kRoomPlanOffset) * scale + offset);
}
float FromPlanFrame(float place, float scale, float offset)
{
    // The inverse of ToPlanFrame: 250 at scale 0.1 and offset 50 gives kRoomPlanOffset + 2000
    // again. The scale must not be zero; ParseProject refuses a file whose scale is not above zero
    // before a place gets here.
    return static_cast<float>((static_cast<double>(place) - offset) / scale + kRoomPlanOffset);
}

bool TileCatalogueLoaded() { return TTilesDBLoader::Instance()->GetTileTree() != nullptr; }

// Writes an int32 placeholder and later the value in its place.
class Patch {
public:
    // at_ is taken before the placeholder is written and so points at its first byte. That is why
    // BytesSince subtracts the placeholder's own four bytes.
    explicit Patch(TStream& s) : s_(s), at_(s.GetPosition()) { WriteInt32(s_, 0); }
    // The number of bytes written since the placeholder.
    std::int64_t BytesSince() { return s_.GetPosition() - at_ - 4; }
    // Fills the placeholder in, so the stream must allow seeking back. A value that does not fit a
    // non-negative int32 throws EStreamError, which the save functions turn into a failed save.
    // Without a call to Set the file keeps the 0.
    void Set(std::int64_t value)
    {
        if (value < 0 || value > std::numeric_limits<std::int32_t>::max())
            throw EStreamError("project part too long");
        // Writing goes on from the end after the value is set. This lets patches nest: the tiles
        // section's length stays open while the counts inside it are filled in.
        const std::int64_t end = s_.GetPosition();
        s_.SetPosition(at_);
        WriteInt32(s_, static_cast<std::int32_t>(value));
        s_.SetPosition(end);
    }

private:
    TStream& s_;
    std::int64_t at_;
};

// The angle, grout width and grout colour follow a tile's name in this order for floor and wall
// tiles alike. A binding without texture parameters is written as angle 0, width 0 and colour
// 0xFFFFFF, so the record keeps its length.
void WriteKey(TStream& s, const TTileAndTextureParameters& bound)
{
    const TTileTextureParameters* p = bound.TextureParameters;
    WriteInt32(s, p ? p->Angle : 0);
    WriteInt32(s, p ? p->GroutWidth : 0);
    WriteInt32(s, p ? p->GroutColour : 0xFFFFFF);
}

// The wall textures of the walls being read, looked up in the element
// database as the document looks them up in its own walls: the document's
// walls may not be there yet (the first project of a run).
// What the walls block reads of the element database; only lookups, so that
// a worker may read a project while the GUI thread leaves the database be.
class ReadingWallsHost : public TWallsBlockHost {
public:
    // The database may be null: both lookups then answer null instead of failing. One host serves
    // one read, since the table of codes it builds is kept for its whole life and not refreshed.
    explicit ReadingWallsHost(const TElemBase* database) : database_(database) {}

    std::vector<std::string> WallZoneKeys() const override
    {
        return std::vector<std::string>(std::begin(kWallZoneKeys), std::end(kWallZoneKeys));
    }
    TTeksturaElementu* FindTextureByFileName(const std::string& path) override
    {
        return database_ ? database_->FindTextureByPath(path) : nullptr;
    }
    TTeksturaElementu* FindWallTextureByName(const std::string& code) override
    {
        // Answered before the table is built, so walls that name no texture do not cost a pass
        // over the database.
        if (code.empty() || !database_)
            return nullptr;
        if (!madeByCode_) {
            // Once per read: every zone of every wall asks, and the walls'
            // textures are as many as the database's wall layers times
            // their zones. The first of a code in the walls' list answers.
            TTeksturyObiektu textures;
            database_->GetTexturesForWalls(&textures);
            // Inside this loop code is the list's own code and hides the parameter; the find below
            // uses the code asked for. emplace leaves an entry that is already there untouched.
            for (const auto& [code, record] : textures.FirstBySyncCode())
                byCode_.emplace(code, record->Texture);
            // A flag of its own, not a test for an empty table: a database without wall textures
            // would otherwise be searched again at each question.
            madeByCode_ = true;
        }
        const auto it = byCode_.find(code);
        return it == byCode_.end() ? nullptr : it->second;
    }

private:
    const TElemBase* database_;
    bool madeByCode_ = false;
    std::unordered_map<std::string, TTeksturaElementu*> byCode_;
};

// The floor polygon a floor layer's name stands for ("PODLOGA3": 3), or
// fallback when the name is not a floor layer's.
int FloorPolygonOfLayer(const std::string& name, int fallback)
{
    constexpr std::string_view prefix = "PODLOGA";
    // At most six characters may follow the prefix, which keeps the number at 999999 or below and
    // the int from overflowing. The bare prefix without a number gives the fallback.
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 6 ||
        !tessavo::platform::StartsWithAsciiNoCase(name, prefix))
        return fallback;
    int n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return fallback;
        // Digits are taken from left to right: "PODLOGA12" goes 1, then 1 * 10 + 2 = 12. Leading
        // zeros do no harm, so "PODLOGA007" is 7, while "PODLOGA1A" has already returned the
        // fallback.
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// Limits for the numbers a laid tile is stored with, both ends included. The grout colour is not
// tested, and the floor angle is a separate value from the rotation tested here.
bool UsableKey(const TProjectLaidTile& t)
{
    return t.GroutWidth >= 0 && t.GroutWidth <= kMaxProjectGroutWidth && t.Rotation >= -360 &&
           t.Rotation <= 360;
}

// TakeTiles has no use for this; PlaceElements applies it to positions and elevation, while sizes
// have a limit of their own there.
bool UsableElementValue(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxProjectElementValue; }

}  // namespace

// ---- errors and the load report ----

const char* ProjectFileErrorText(ProjectFileError error)
{
    // These texts go to the trace, and SavedBytesRefusal puts them into its message when it has no
    // special text for the error. A value that matches no case falls out of the switch to the last
    // line.
    switch (error) {
    case ProjectFileError::None: return "no error";
    case ProjectFileError::NullStream: return "no stream to read the project from";
    case ProjectFileError::NoData: return "the file holds no project";
    case ProjectFileError::WrongMagic: return "the file is not a project file";
    case ProjectFileError::NewerVersion: return "the project was saved by a newer version of the program";
    case ProjectFileError::OtherDatabase: return "the project was made with another element database";
    case ProjectFileError::NoWallsBlock: return "the project has no walls";
    case ProjectFileError::NoElementsBlock: return "the project has no element list after its walls";
    case ProjectFileError::Truncated: return "the project file ends inside its header";
    case ProjectFileError::BadText: return "a text of the project file is longer than the file";
    case ProjectFileError::BadPlan: return "the project's plan scale or offsets are not usable";
    case ProjectFileError::BadWallsBlock: return "the project's walls do not read";
    case ProjectFileError::BadElements: return "the project's element list does not read";
    case ProjectFileError::TooManyElements: return "the project has more elements than a project holds";
    case ProjectFileError::BadFloorTextures: return "the project's floor textures do not fit the file";
    case ProjectFileError::BadReflectionFactor: return "the project's reflection factor is not a number";
    case ProjectFileError::BadTilesSection: return "the project's tiles section does not fit the file";
    }
    return "unknown project file error";
}

// Failures are negative because a successful load returns the number of placed elements, which may
// be 0. Callers must therefore test for below zero, not for zero. Errors without a code of their
// own share -1.
int ProjectFileResult(ProjectFileError error)
{
    switch (error) {
    case ProjectFileError::None: return 0;
    case ProjectFileError::WrongMagic: return -2;
    case ProjectFileError::NewerVersion: return -3;
    case ProjectFileError::OtherDatabase: return -4;
    case ProjectFileError::NoWallsBlock:
    case ProjectFileError::NoElementsBlock: return -5;
    default: return -1;  // the open command's "the file is corrupted"
    }
}

QString TProjectLoadReport::RefusalText() const
{
    // An answer is given just for refusals that have a text of their own, with the limit filled in
    // where the text takes one. Too many walls and too many cuts share a message. For other errors
    // the result is empty, and the result code has to tell the person.
    if (Error == ProjectFileError::BadWallsBlock &&
        (WallsError == WallsBlockError::TooManyWalls || WallsError == WallsBlockError::TooManyCuts))
        return _TLUM.GetText(kTextOpenedWallsPastLimit).arg(kMaxWallsBlockSegments);
    if (Error == ProjectFileError::BadWallsBlock && WallsError == WallsBlockError::BadSegment)
        return _TLUM.GetText(kTextOpenedWallNotDrawn);
    if (Error == ProjectFileError::TooManyElements)
        return _TLUM.GetText(kTextOpenedElementsPastLimit).arg(kMaxProjectElements);
    return {};
}

bool TProjectLoadReport::LostSomething() const
{
    // A tile is counted once at most. TakeTiles counts it as dropped, or else keeps it in a list,
    // and CountWhatWasNotLaid goes through those lists after the rebuild. The eight counters can
    // therefore be added up without counting a loss twice.
    return ElementsNotInCatalogue + ElementsWithBadValues + FloorTilesDropped + WallTilesDropped +
               InsertedTilesDropped + FloorTilesNotLaid + WallTilesNotLaid + InsertedTilesNotLaid >
           0;
}

std::string TProjectLoadReport::LossText() const
{
    std::string text;
    // Adds a line for a count above zero and puts the line break before it, so the text neither
    // starts nor ends with an empty line. With no losses the text is empty.
    auto line = [&text](std::int32_t n, const std::string& what) {
        if (n <= 0)
            return;
        if (!text.empty())
            text += "\n";
        text += std::to_string(n) + " " + what;
    };
    // With 12 stored elements, 2 missing from the catalogue and 1 with bad values, the line starts
    // "3 of the project's 12 elements" and gives the 2 and the 1 in brackets.
    const std::int32_t lostElements = ElementsNotInCatalogue + ElementsWithBadValues;
    if (lostElements > 0)
        line(lostElements, "of the project's " + std::to_string(StoredElements) +
                               " elements could not be placed (" + std::to_string(ElementsNotInCatalogue) +
                               " not in the element catalogue, " + std::to_string(ElementsWithBadValues) +
                               " with unusable sizes or positions).");
    line(FloorTilesDropped + FloorTilesNotLaid, "floor tile(s) could not be laid again.");
    line(WallTilesDropped + WallTilesNotLaid, "wall tile(s) could not be laid again.");
    line(InsertedTilesDropped + InsertedTilesNotLaid, "inserted decorative tile(s) could not be put back.");
    return text;
}

// ---- writing ----

bool TObjectsManager::SaveProject(TStream* stream)
{
    // Writes the parts one after another: header, walls, elements, floor textures, reflection
    // factor, tiles and, when there is a picture, the thumbnail. A failure returns false with the
    // parts written so far still in the stream, so the caller must not keep those bytes.
    // SaveProjectToFile writes to memory first for that reason.
    if (!stream)
        return false;
    TStream& s = *stream;
    try {
        WriteAnsiString(kProjectMagic, s);
        WriteAnsiString(kProjectMakerLine, s);
        WriteDouble(s, SavedAtNow());
        WriteUInt32(s, kProjectVersion);
        WriteInt32(s, project.ElementBase() ? static_cast<std::int32_t>(project.ElementBase()->GetDatabaseId()) : 0);
        // Worked out once and used twice: written here for the reader and applied to each
        // element's place below. Were the two to differ, elements would come back shifted against
        // the walls.
        const TProjectFileHeader frame = SavedPlanFrame(project.Walls(), viewRecord.get());
        WriteFloat(s, frame.PlanScale);
        WriteFloat(s, frame.PlanOffsetX);
        WriteFloat(s, frame.PlanOffsetY);

        WriteAnsiString(kProjectWallsTag, s);
        if (project.Walls()) {
            if (!project.Walls()->SaveToStream(&s, static_cast<int>(kProjectVersion), this))
                return false;
        } else {
            // With no walls a zero stands after the tag in place of the block.
            WriteInt32(s, 0);
        }

        WriteAnsiString(kProjectElementsTag, s);
        std::vector<TElementEx*> placed;
        // Entries that are not TElementEx have no record. They are filtered out first so that the
        // count written next equals the number of records that follow.
        for (TElement* e : project.Elements()->Items())
            if (auto* p = dynamic_cast<TElementEx*>(e))
                placed.push_back(p);
        if (placed.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            return false;
        WriteInt32(s, static_cast<std::int32_t>(placed.size()));
        // The room's places (its own frame) go into the file's.
        for (TElementEx* e : placed)
            if (!WriteElementRecord(e, &s, ToPlanFrame(e->X, frame.PlanScale, frame.PlanOffsetX),
                                    ToPlanFrame(e->Y, frame.PlanScale, frame.PlanOffsetY)))
                return false;

        WriteAnsiString(kProjectFloorTexturesTag, s);
        {
            // Layers without a texture file are skipped, so the number is known after the loop:
            // five layers with two textured ones give a count of 2.
            Patch count(s);
            std::int64_t n = 0;
            for (int i = 0; scene.Floor() && i < scene.Floor()->LayerCount(); ++i) {
                const TObject3DLayer* layer = scene.Floor()->Layer(i);
                const std::string file = layer->GetTextureFileName();
                if (file.empty())
                    continue;
                WriteAnsiString(layer->GetName(), s);
                WriteAnsiString(FileStem(file), s);
                // The layer's index serves as the floor polygon's index for the angle. This entry
                // holds whole degrees; the tiles section below stores the angle as a float.
                WriteInt32(s, TruncatedInt(project.Walls() ? project.Walls()->GetFloorTileAngle(i) : 0.0f));
                WriteInt32(s, layer->TextureWidth);
                WriteInt32(s, layer->TextureHeight);
                ++n;
            }
            count.Set(n);
        }

        WriteAnsiString(kProjectReflectionTag, s);
        WriteFloat(s, project.ReflectionFactor());

        WriteAnsiString(kProjectTilesTag, s);
        {
            // The length covers all of the tiles section, the inserted tiles included. Without a
            // tile catalogue the floor and wall lists are left out, but SaveInsertedWallTiles
            // still writes its part inside the same length.
            Patch length(s);
            if (TileCatalogueLoaded()) {
                TTileObject3DLayerManager* bindings = project.LayerTiles();
                WriteAnsiString(kProjectFloorTilesTag, s);
                {
                    Patch count(s);
                    std::int64_t n = 0;
                    for (int i = 0; scene.Floor() && i < scene.Floor()->LayerCount(); ++i) {
                        TObject3DLayer* layer = scene.Floor()->Layer(i);
                        const TTileAndTextureParameters* bound =
                            bindings->GetLayerTileAndTexture(layer, layer->GetName());
                        if (!bound || !bound->Tile)
                            continue;
                        WriteAnsiString(layer->GetName(), s);
                        WriteAnsiString(bound->Tile->name, s);
                        WriteKey(s, *bound);
                        WriteFloat(s, project.Walls() ? project.Walls()->GetFloorTileAngle(i) : 0.0f);
                        ++n;
                    }
                    count.Set(n);
                }
                WriteAnsiString(kProjectWallTilesTag, s);
                {
                    Patch count(s);
                    std::int64_t n = 0;
                    for (int i = 0; project.Walls() && i < project.Walls()->SegmentCount(); ++i) {
                        const TWallSegment* wall = project.Walls()->Segments[static_cast<std::size_t>(i)];
                        if (!bindings->GetLayerTileAndTexture(wall, std::string()))
                            continue;
                        // Walls without a binding are skipped, so each record carries the wall's
                        // own index; the record's place in the list would not tell it.
                        WriteInt32(s, i);
                        WriteInt32(s, kWallZoneCount);
                        for (const char* key : kWallZoneKeys) {
                            WriteAnsiString(key, s);
                            const TTileAndTextureParameters* bound = bindings->GetLayerTileAndTexture(wall, key);
                            // Each zone is written whether it has a tile or not. The byte says
                            // whether a tile name and key follow, so a zone without a tile takes
                            // just its name and a 0.
                            WriteUInt8(s, bound && bound->Tile ? 1 : 0);
                            if (bound && bound->Tile) {
                                WriteAnsiString(bound->Tile->name, s);
                                WriteKey(s, *bound);
                            }
                        }
                        ++n;
                    }
                    count.Set(n);
                }
            }
            if (!SaveInsertedWallTiles(&s))
                return false;
            // BytesSince is worked out before Set moves the stream: with the placeholder at 100
            // and the end at 350 the length is 350 - 100 - 4 = 246.
            length.Set(length.BytesSince());
        }

        if (project.Thumbnail()) {
            const QByteArray jpeg = project.Thumbnail()->SaveToBytes();
            // An empty picture has no bytes to find; the file then has no thumbnail.
            if (!jpeg.isEmpty()) {
                WriteAnsiString(kProjectThumbnailTag, s);
                // The picture is found from the end of the file: after its bytes come the tag
                // again, nine bytes, and the position where they began. A picture of 3000 bytes at
                // 5000 has its closing tag at 8000 and the position at 8009. Nothing may be
                // written after this.
                const std::int64_t at = s.GetPosition();
                if (at > std::numeric_limits<std::int32_t>::max())
                    return false;
                s.WriteBuffer(jpeg.constData(), static_cast<std::size_t>(jpeg.size()));
                s.WriteBuffer(kProjectThumbnailTag, 9);
                WriteInt32(s, static_cast<std::int32_t>(at));
            }
        }
    } catch (const EStreamError& e) {
        tessavo::document::Trace(std::string("project not saved: ") + e.what());
        return false;
    }
    return true;
}

// Runs inside SaveProject's tiles section, where its bytes count toward the section's length. It
// catches stream errors itself and reports them as false, which SaveProject passes on.
bool TObjectsManager::SaveInsertedWallTiles(TStream* stream)
{
    if (!stream)
        return false;
    TStream& s = *stream;
    try {
        WriteAnsiString(kProjectInsertedTilesTag, s);
        Patch count(s);
        std::int64_t n = 0;
        TTileLayer3DList* inserts = project.TileInserts();
        for (int i = 0; project.Walls() && i < project.Walls()->SegmentCount(); ++i) {
            const TWallSegment* wall = project.Walls()->Segments[static_cast<std::size_t>(i)];
            // Walls without a 3D object are passed over; the others are asked for the grid of each
            // tiled zone.
            if (!wall || !wall->Object3D)
                continue;
            for (const char* zone : kTiledZones) {
                const TVirtualGridCreator* grid = wall->GetTileGridCreator(zone);
                if (!grid)
                    continue;
                // The list calls back for each insert of the grid, and the callback writes one
                // record: wall, zone, row, column and tile name. Counting in the callback keeps
                // the number equal to the records, however many inserts a grid has.
                inserts->ForEachInsertOfGrid(grid, [&](const TTileObject3DLayer& insert,
                                                       const TTileLayer3DListIdData& id) {
                    WriteInt32(s, i);
                    WriteAnsiString(id.ZoneName, s);
                    WriteInt32(s, id.Row);
                    WriteInt32(s, id.Column);
                    WriteAnsiString(insert.Tile ? insert.Tile->name : std::string(), s);
                    ++n;
                });
            }
        }
        count.Set(n);
    } catch (const EStreamError&) {
        return false;
    }
    return true;
}

bool TObjectsManager::SaveProjectToFile(const std::filesystem::path& file)
{
    // SaveProject takes floor layers, tile bindings and wall grids from the built scene. Without
    // this rebuild a project whose scene is out of date would be saved without them or with old
    // ones.
    if (!scene.Built() && scene.Renderer()) {
        RebuildScene();
        scene.Renderer()->InvalidateAllObjects();
    }
    // The gallery shows the room as the view shows it now.
    TViewJpeg* given = project.Thumbnail();
    // The project just points at this picture while saving; the local pointer owns it. The capture
    // is made when the project has no thumbnail of its own.
    std::unique_ptr<TViewJpeg> picture;
    if (!project.Thumbnail() && scene.Renderer()) {
        picture = scene.Renderer()->CaptureJpeg();
        project.SetThumbnail(picture.get());
    }
    TMemoryStream bytes;
    const bool written = SaveProject(&bytes);
    // Put back before any return: the captured picture dies with this call, and the project must
    // not go on pointing at it.
    project.SetThumbnail(given);
    // Cleared on each save, so that a refusal left from an earlier one is not shown for a write
    // that failed for another reason.
    project.LastSaveRefusal().clear();
    if (!written)
        return false;
    // What the reader would refuse is not written: the old file stays, and
    // the person learns what to change.
    project.LastSaveRefusal() = SavedBytesRefusal(bytes);
    if (!project.LastSaveRefusal().isEmpty()) {
        tessavo::document::Trace("project not saved: it would not open again");
        return false;
    }
    // Beside the target, then renamed over it: a failed save keeps the old file.
    return bytes.SaveToFile(file);
}

// Reads the saved bytes back with the same header and body readers that opening uses, and returns
// an empty text when they accept them. The database check and the lookup of elements are not
// repeated, so it tests the form and limits of the file, not whether its elements are found.
QString TObjectsManager::SavedBytesRefusal(TStream& bytes)
{
    TProjectFileHeader header;
    TProjectFileBody body;
    ProjectFileError error = ProjectFileError::None;
    WallsBlockError wallsError = WallsBlockError::None;
    try {
        error = ReadProjectHeader(bytes, header);
        if (error == ProjectFileError::None) {
            ReadingWallsHost wallsHost(project.ElementBase());
            error = ReadProjectBody(bytes, header.Version, &wallsHost, TileCatalogueLoaded(), body, &wallsError);
        }
    } catch (const EStreamError&) {
        // A read past the end gets the same error as in ParseProject.
        error = ProjectFileError::Truncated;
    }
    // Done for each outcome, so the caller gets the stream at its start.
    bytes.SetPosition(0);
    if (error == ProjectFileError::None)
        return {};
    QString reason;
    const int wallCount = project.Walls() ? project.Walls()->SegmentCount() : 0;
    // Three causes get a text with the limit to keep to, two of them with the current number as
    // well. The rest are described by the general error text, with the walls block's own reason
    // added when the walls are at fault.
    if (error == ProjectFileError::BadWallsBlock && wallsError == WallsBlockError::TooManyWalls) {
        reason = _TLUM.GetText(kTextSavedWallsPastLimit).arg(wallCount).arg(kMaxWallsBlockSegments);
    } else if (error == ProjectFileError::BadWallsBlock && wallsError == WallsBlockError::BadBandHeights) {
        reason = _TLUM.GetText(kTextSavedBandHeights).arg(kMaxWallHeight / 1000.0);
    } else if (error == ProjectFileError::TooManyElements) {
        reason = _TLUM.GetText(kTextSavedElementsPastLimit).arg(project.Elements()->Count()).arg(kMaxProjectElements);
    } else {
        std::string why = ProjectFileErrorText(error);
        if (error == ProjectFileError::BadWallsBlock)
            why += std::string(": ") + WallsBlockErrorText(wallsError);
        reason = _TLUM.GetText(kTextSavedDoesNotRead).arg(QString::fromStdString(why));
    }
    return _TLUM.GetText(kTextSaveWouldNotOpen) + QStringLiteral("\n") + reason;
}

// ---- reading ----

TProjectReadContext TObjectsManager::ProjectReadContext() const
{
    // Collects what reading needs from the document beforehand, so that ParseProject can work from
    // the stream and this context without touching the document.
    TProjectReadContext context;
    context.Database = project.ElementBase();
    context.AcceptDatabaseMismatch = project.AcceptDatabaseMismatch();
    context.ReadTiles = TileCatalogueLoaded();
    return context;
}

// Reads and checks the whole project into one value and changes nothing in the document. Checks
// run from cheap to costly: header, database, plan frame, then walls, elements and tiles, and the
// first that fails ends the read. ApplyProject or a TProjectApply puts the result in.
TProjectFileRead TCommandServices::ParseProject(TStream& stream, const TProjectReadContext& context)
{
    TProjectFileRead read;
    read.TilesRead = context.ReadTiles;
    // Moves the result out, so read must not be used after a call: each use returns at once with
    // what it gives.
    auto fail = [&read](ProjectFileError e, std::string detail = std::string()) {
        read.Error = e;
        read.Detail = std::move(detail);
        return std::move(read);
    };
    // Everything is read and checked before the document changes.
    TProjectFileHeader& header = read.Header;
    try {
        if (const ProjectFileError e = ReadProjectHeader(stream, header); e != ProjectFileError::None)
            return fail(e);
        // Without a database the project counts as made with another one, unless the mismatch was
        // accepted beforehand.
        if (!context.AcceptDatabaseMismatch && !(context.Database && context.Database->IsDatabaseId(header.DatabaseId)))
            return fail(ProjectFileError::OtherDatabase);
        // The file's scale divides positions below.
        if (!(header.PlanScale > 0.0f) || !std::isfinite(header.PlanScale) || !std::isfinite(header.PlanOffsetX) ||
            !std::isfinite(header.PlanOffsetY))
            return fail(ProjectFileError::BadPlan);
        ReadingWallsHost wallsHost(context.Database);
        WallsBlockError wallsError = WallsBlockError::None;
        if (const ProjectFileError e =
                ReadProjectBody(stream, header.Version, &wallsHost, context.ReadTiles, read.Body, &wallsError);
            e != ProjectFileError::None) {
            if (e == ProjectFileError::BadWallsBlock)
                read.WallsError = wallsError;
            // The walls error is worth passing on just when the walls block failed; for other
            // errors it says nothing.
            return fail(e, e == ProjectFileError::BadWallsBlock ? WallsBlockErrorText(wallsError) : "");
        }
    } catch (const EStreamError& e) {
        return fail(ProjectFileError::Truncated, e.what());
    }

    const int version = static_cast<int>(header.Version);
    // Found runs parallel to the records: entry i is the catalogue element of record i, or null.
    // Elements that are not found must therefore be pushed too, or every later record would get
    // its neighbour's element.
    read.Found.reserve(read.Body.Elements.size());
    for (const TElementRecord& r : read.Body.Elements) {
        TElement* e =
            context.Database ? FindRecordElement(r, *context.Database, version, ElementRecordReader::Project) : nullptr;
        if (!e && version >= 103)
            tessavo::document::Trace("Odczyt Projektu! element:" + r.ElementName.substr(0, 200) + " not in the catalogue");
        read.Found.push_back(e);
    }
    return read;
}

int TObjectsManager::LoadProject(TStream* stream)
{
    if (!stream) {
        // A missing stream takes the same way as a failed read, so the load report is filled and
        // the result code comes from one place.
        TProjectFileRead read;
        read.Error = ProjectFileError::NullStream;
        return ApplyProject(std::move(read));
    }
    return ApplyProject(ParseProject(*stream, ProjectReadContext()));
}

// Puts a read project in at one go. The time limit is the largest there is, so no phase stops for
// time, but Step still returns once before the scene's end and so has to be called in a loop.
// Losses are shown just for a load that succeeded.
int TObjectsManager::ApplyProject(TProjectFileRead read)
{
    TProjectApply apply(*this, std::move(read));
    while (!apply.Step(std::chrono::steady_clock::time_point::max())) {
    }
    const TProjectLoadReport& report = project.LastProjectLoad();
    if (apply.Result() >= 0 && report.LostSomething() && host)
        host->ShowMessage(QString::fromStdString(report.LossText()));
    return apply.Result();
}

// ---- the steps of putting a read project in ----

TProjectApply::TProjectApply(TObjectsManager& document, TProjectFileRead read)
    : doc_(document), read_(std::move(read)), lap_(std::chrono::steady_clock::now())
{
}

TProjectApply::~TProjectApply()
{
    // Dropped half-way: the scene's rebuild ends, so that the next one is
    // the outermost again and the list gets its drawing order.
    if (rebuilding_)
        doc_.scene.SetRebuilding(!outermost_);
    // EndScene clears both flags when the rebuild ends normally, so nothing is closed twice. The
    // edit goes last, after the scene has been closed.
    if (batch_ && doc_.scene.Renderer())
        doc_.scene.Renderer()->EndObjectBatch();
    edit_.reset();
}

// The time runs from the previous call, so a phase spread over several steps also includes the
// waits between them.
void TProjectApply::Lap(const char* what)
{
    // Where an open's time goes, on the trace.
    const auto now = std::chrono::steady_clock::now();
    tessavo::document::Trace(std::string("open: ") + what + " " +
                             std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now - lap_).count()) +
                             " ms");
    lap_ = now;
}

// Advances the load until the time is up and returns true once it is finished. The phases run in a
// fixed order because each needs what came before: walls before elements, tiles checked before the
// scene lays them, the scene built before its losses are counted. Calling it again after the end
// does nothing.
bool TProjectApply::Step(std::chrono::steady_clock::time_point until)
{
    if (phase_ == Phase::Done)
        return true;
    ++steps_;
    // The time is looked at after the work, so even a call whose limit has passed gets something
    // done and repeated calls come to an end.
    do {
        switch (phase_) {
        case Phase::Begin:
            Begin();
            break;
        case Phase::OldElements:
            // The old elements go in batches while the old walls still stand; TakeWalls then
            // clears the rest in one piece.
            if (doc_.ClearProjectElements(until)) {
                Lap("old project's elements gone");
                TakeWalls();
                phase_ = Phase::Elements;
            }
            break;
        case Phase::Elements:
            if (PlaceElements(until)) {
                doc_.DeleteTemporaryElement();
                Lap("elements placed");
                // Placing and measuring share this cursor. Without the reset the measuring would
                // start behind the last record and skip elements.
                next_ = 0;
                phase_ = Phase::Footprints;
            }
            break;
        case Phase::Footprints:
            if (MeasureFootprints(until)) {
                Lap("footprints measured");
                phase_ = Phase::Tiles;
            }
            break;
        case Phase::Tiles:
            TakeTiles();
            Lap("tiles listed, elements put in draw order");
            // Without a renderer there is no scene to build, so its phases are passed over and
            // counting follows directly.
            phase_ = doc_.scene.Renderer() ? Phase::SceneBegin : Phase::Counting;
            break;
        case Phase::SceneBegin: {
            // RebuildScene, its element meshes a few at a time. The list of
            // the scene is put in drawing order once, when it is complete.
            TMyOpenGL* view = doc_.scene.Renderer();
            doc_.scene.SetBuilt(false);
            view->BeginObjectBatch();
            // Each flag is set right after what it stands for has begun, so that the destructor
            // closes exactly what is open if the load is dropped between steps.
            batch_ = true;
            outermost_ = doc_.BeginSceneRebuild();
            rebuilding_ = true;
            phase_ = Phase::ElementMeshes;
            break;
        }
        case Phase::ElementMeshes:
            if (doc_.RebuildElementMeshes(until, &meshPass_))
                phase_ = Phase::WallMeshes;
            break;
        case Phase::WallMeshes:
            // wallPass_ keeps the place reached between calls, as meshPass_ does for the element
            // meshes.
            if (doc_.CreateWalls3D(until, wallPass_)) {
                phase_ = Phase::SceneEnd;
                // The scene's end (its index and drawing order over every
                // mesh) takes a step of its own.
                return false;
            }
            break;
        case Phase::SceneEnd:
            EndScene();
            Lap("scene rebuilt");
            phase_ = Phase::Counting;
            break;
        case Phase::Counting:
            CountWhatWasNotLaid();
            // The plan fitted to the walls as the rebuild left them, and the
            // doors and windows listed by every wall they stand in: part of
            // the open, before anyone hears of it.
            doc_.FitViewToWalls();
            // result_ has just been set by the counting. A project without placed elements has no
            // doors or windows to list in walls and is finished here.
            phase_ = result_ > 0 ? Phase::InWalls : Phase::Done;
            break;
        case Phase::InWalls:
            if (doc_.AssignInWallElementsToWalls(until, inWalls_))
                phase_ = Phase::Done;
            break;
        case Phase::Done:
            break;
        }
    } while (phase_ != Phase::Done && std::chrono::steady_clock::now() < until);
    // The edit opened in Begin spans all the steps and ends here, once the model is complete.
    // After a failed read there was none, and the reset does nothing.
    if (phase_ == Phase::Done)
        edit_.reset();
    return phase_ == Phase::Done;
}

// Starts a fresh report, so the last load's counts do not leak into this one. A read that failed
// is reported and ends the load before the model is touched: the project open until now stays as
// it was.
void TProjectApply::Begin()
{
    doc_.project.LastProjectLoad() = TProjectLoadReport();
    TProjectLoadReport& report = doc_.project.LastProjectLoad();
    if (read_.Error != ProjectFileError::None) {
        report.Error = read_.Error;
        report.WallsError = read_.WallsError;
        report.Detail = std::move(read_.Detail);
        tessavo::document::Trace(std::string("project not read: ") + ProjectFileErrorText(report.Error) +
                                 (report.Detail.empty() ? "" : " (" + report.Detail + ")"));
        result_ = ProjectFileResult(report.Error);
        phase_ = Phase::Done;
        return;
    }
    // Restarted here because time may have passed between the construction and the first step.
    lap_ = std::chrono::steady_clock::now();
    // Must be open before the first old element is removed, so that clearing and loading are one
    // change.
    edit_.reset(new TModelEdit(doc_.project.Edit(TModelChange::ProjectData)));
    report.StoredElements = static_cast<std::int32_t>(read_.Body.Elements.size());
    // The old project goes, its elements a batch at a time, then the rest.
    phase_ = Phase::OldElements;
}

// ClearProject has to come first, as it would otherwise take the new walls with the old project.
// release() hands the walls to the document, and the read project no longer has them.
void TProjectApply::TakeWalls()
{
    doc_.ClearProject();
    const TWalls* w = doc_.GetWalls(read_.Body.Walls.release());
    tessavo::document::Trace("Odczyt walli: " + std::to_string(w->SegmentCount()) + " walls");
    Lap("old project cleared, walls taken");
}

// Makes elements from the records, going on at next_ where the last call stopped, and returns true
// when none are left. Each record ends in one of three counts: not in the catalogue, with bad
// values, or placed.
bool TProjectApply::PlaceElements(std::chrono::steady_clock::time_point until)
{
    TProjectLoadReport& report = doc_.project.LastProjectLoad();
    TDocumentModel& project = doc_.project;
    const TProjectFileHeader& header = read_.Header;
    std::vector<TElementRecord>& records = read_.Body.Elements;
    const std::vector<TElement*>& found = read_.Found;
    for (std::size_t placed = 0; next_ < records.size(); ++placed) {
        // The clock is not asked before the first record, so each call gets at least one further.
        if (placed > 0 && std::chrono::steady_clock::now() >= until)
            return false;
        // The cursor moves on before the checks, so a record that is skipped is not met again.
        const std::size_t i = next_++;
        if (!found[i]) {
            ++report.ElementsNotInCatalogue;
            continue;
        }
        TElementRecord r = std::move(records[i]);  // read once: its strings and maps move
        // From the file's plan frame into the room's (whatever the view shows).
        r.X = FromPlanFrame(r.X, header.PlanScale, header.PlanOffsetX);
        r.Y = FromPlanFrame(r.Y, header.PlanScale, header.PlanOffsetY);
        // Tested after the conversion, so a place that the division by the file's scale made too
        // large or infinite is caught as well. The angle just has to be finite; positions and
        // sizes each have their limit, whatever their sign.
        bool usable = std::isfinite(r.Angle);
        for (float v : {r.X, r.Y, r.Elevation})
            usable = usable && UsableElementValue(v);
        for (float v : {r.SizeX, r.SizeY, r.SizeZ})
            usable = usable && std::isfinite(v) && std::fabs(v) <= kMaxProjectElementSize;
        if (!usable) {
            ++report.ElementsWithBadValues;
            continue;
        }
        auto* e = new TElementEx(found[i]);
        ApplyElementRecord(*e, r, ElementRecordReader::Project);
        // Kept, so that saving the project again keeps the element's scheme.
        e->ColourSchemeId = r.ColourSchemeId;
        project.Elements()->Add(e);
        // This count becomes the result of the load.
        ++report.PlacedElements;
        // A model whose fetch failed earlier in this run is asked for again:
        // the project needs it now.
        if (askedModels_.insert(found[i]).second)
            found[i]->EnsureModelFile(/*askAgain=*/true);
        // These kinds are tied to walls, which works because TakeWalls has run before any element
        // is placed.
        const TElementDaneBazowe* base = e->GetBaseData();
        if (base && (base->OrderKind == 3 || base->OrderKind == 4))
            doc_.AssignElementToWalls(e);
    }
    return true;
}

bool TProjectApply::MeasureFootprints(std::chrono::steady_clock::time_point until)
{
    // What the floor area shown at the end takes of each element, a few at a
    // time; once for each shape of footprint (a room of one element ten
    // thousand times measures one).
    constexpr int step = TObjectsManager::kFootprintSamplingStep;
    const std::vector<TElement*>& items = doc_.project.Elements()->Items();
    for (std::size_t measured = 0; next_ < items.size(); ++measured) {
        if (measured > 0 && std::chrono::steady_clock::now() >= until)
            return false;
        auto* e = dynamic_cast<TElementEx*>(items[next_++]);
        if (!e)
            continue;
        const std::array<TPoint, 4> outline = e->FootprintOutline();
        std::array<int, 8> shape{};
        for (std::size_t i = 0; i < outline.size(); ++i) {
            // The four corners are packed as x, y pairs: corner 2 fills slots 4 and 5. Two
            // elements share a measurement when all eight numbers agree.
            shape[2 * i] = outline[i].x;
            shape[2 * i + 1] = outline[i].y;
        }
        // A known area is offered to the element first. When there is none, or the element does
        // not take it, the area is sampled and stored for the next one of that shape.
        const auto known = sampledAreas_.find(shape);
        if (known == sampledAreas_.end() || !e->TakeFootprintAreaBySampling(outline, step, known->second))
            sampledAreas_[shape] = e->FootprintAreaBySampling(step);
    }
    return true;
}

// Moves the file's floor textures, reflection factor and laid tiles into the document, then sorts
// the elements. Tiles are just listed here, not laid: the rebuild does that, and the kept lists
// remember what to look for afterwards.
void TProjectApply::TakeTiles()
{
    TProjectLoadReport& report = doc_.project.LastProjectLoad();
    TDocumentModel& project = doc_.project;
    TProjectFileBody& body = read_.Body;
    TWalls* w = project.Walls();
    // Both are needed: the catalogue was there when the file was read, and it is there now to
    // check the names against.
    const bool tilesLoaded = read_.TilesRead && TileCatalogueLoaded();

    // Dropped even when the file brings none, so the old project's textures do not stay.
    project.SetFloorTextureTable(nullptr);
    if (body.FloorTextures && !body.FloorTextures->empty()) {
        project.SetFloorTextureTable(std::make_unique<TNumberedLines>());
        for (const TProjectFloorTexture& t : *body.FloorTextures) {
            // Each texture takes three entries in a row: angle, width, height. The order matters,
            // since angle and width carry the same name and nothing else tells them apart.
            project.FloorTextureTable()->emplace_back(t.LayerName, t.Angle);
            project.FloorTextureTable()->emplace_back(t.LayerName, t.Width);
            project.FloorTextureTable()->emplace_back(t.TextureName, t.Height);
            // The polygon keeps its angle, so that the next save writes it again.
            const int polygon = FloorPolygonOfLayer(t.LayerName, -1);
            // A layer name without a floor number gives -1 and is passed over, as are polygons the
            // walls do not have and angles beyond a full turn.
            if (polygon >= 0 && polygon < w->GetFloorPolygonCount() && t.Angle >= -360 && t.Angle <= 360)
                w->SetFloorTileAngle(polygon, static_cast<float>(t.Angle));
        }
    }

    project.RestoreReflectionFactor(body.ReflectionFactor.value_or(kDefaultReflectionFactor));

    // What the file lays on the floor and the walls goes to the used-tiles
    // list, checked against the walls read and the tile catalogue; the
    // scene rebuild lays it.
    if (body.HasTilesSection && tilesLoaded) {
        if (!project.UsedTiles())
            project.SetUsedTiles(std::make_unique<TLoadedTileTextureListManager>());
        TTilesDBLoader* loader = TTilesDBLoader::Instance();
        auto tileKnown = [loader](const std::string& name) { return loader->FindTile(name, "", "") != nullptr; };
        for (std::size_t k = 0; k < body.FloorTiles.size(); ++k) {
            const TProjectLaidTile& t = body.FloorTiles[k];
            // The angle goes with its own polygon, named by the layer.
            const int polygon = FloorPolygonOfLayer(t.LayerName, static_cast<int>(k));
            // "PODLOGA3" means polygon 3; a name without a number takes the tile's place in the
            // list. The catalogue is searched last, when the cheap checks have passed.
            if (polygon < 0 || polygon >= w->GetFloorPolygonCount() || !UsableKey(t) || !tileKnown(t.TileName)) {
                ++report.FloorTilesDropped;
                continue;
            }
            TLoadedTileTextureListItem* item = project.UsedTiles()->Append();
            item->kind = 1;
            item->layerName = t.LayerName;
            item->tileName = t.TileName;
            item->rotation = t.Rotation;
            item->groutWidth = t.GroutWidth;
            item->groutColour = t.GroutColour;
            // Comes after the floor textures and replaces the whole-degree angle set there: a
            // floor at 45.5 has 45 from its texture entry and 45.5 from here.
            w->SetFloorTileAngle(polygon, t.Angle);
            keptFloor_.push_back({polygon, t.LayerName});
        }
        for (const TProjectLaidTile& t : body.WallTiles) {
            const int zone = WallZoneIndex(t.LayerName);
            // The zone must be known before its index is used below, where the layer name is taken
            // from the program's own list of keys, not from the file's spelling.
            if (t.WallIndex < 0 || t.WallIndex >= w->SegmentCount() || zone < 0 || !UsableKey(t) ||
                !tileKnown(t.TileName)) {
                ++report.WallTilesDropped;
                continue;
            }
            TLoadedTileTextureListItem* item = project.UsedTiles()->Append();
            item->kind = 2;
            item->wallIndex = t.WallIndex;
            item->layerName = kWallZoneKeys[zone];
            item->tileName = t.TileName;
            item->rotation = t.Rotation;
            item->groutWidth = t.GroutWidth;
            item->groutColour = t.GroutColour;
            keptWalls_.push_back({t.WallIndex, item->layerName});
        }
        for (const TProjectInsertedTile& t : body.InsertedTiles) {
            // Whether the row and column exist cannot be told yet, as the grid comes with the
            // rebuild; negative ones are refused here, the rest is checked in CountWhatWasNotLaid.
            if (t.WallIndex < 0 || t.WallIndex >= w->SegmentCount() || !IsTiledZone(t.ZoneKey) || t.Row < 0 ||
                t.Column < 0 || !tileKnown(t.TileName)) {
                ++report.InsertedTilesDropped;
                continue;
            }
            TLoadedTileTextureListItem* item = project.UsedTiles()->Append();
            item->kind = 3;
            item->wallIndex = t.WallIndex;
            item->layerName = kWallZoneKeys[WallZoneIndex(t.ZoneKey)];
            item->cellRow = t.Row;
            item->cellColumn = t.Column;
            item->tileName = t.TileName;
            keptInserts_.push_back({t.WallIndex, item->layerName, t.Row, t.Column});
        }
    }

    if (!body.Elements.empty()) {
        std::vector<TElementEx*> ordered;
        for (TElement* e : project.Elements()->Items())
            if (auto* p = dynamic_cast<TElementEx*>(e))
                ordered.push_back(p);
        // Sorted just when each entry is a TElementEx. With 9 of them among 10 entries, copying
        // the 9 back would overwrite one entry and leave another in the list twice.
        if (ordered.size() == project.Elements()->Items().size()) {
            SortElementsByDrawOrder(ordered);
            std::copy(ordered.begin(), ordered.end(), project.Elements()->Items().begin());
        }
    }
    // The records are all placed: what is left of them goes now.
    body.Elements = std::vector<TElementRecord>();
}

// Reached just with a renderer, as Step goes to the scene's phases in no other case. The flags are
// cleared here so that the destructor does not close the rebuild and the batch a second time.
void TProjectApply::EndScene()
{
    doc_.EndSceneRebuild(outermost_, true);
    rebuilding_ = false;
    batch_ = false;
    TMyOpenGL* view = doc_.scene.Renderer();
    view->EndObjectBatch();
    // The room is in: the tile pictures the old one showed and this one
    // did not take up again are given back.
    if (TTextureManager* textures = view->GetTextureManager(); textures && view->MakeCurrent())
        textures->GiveBackTilePictures();
}

// Looks up each tile that TakeTiles kept and counts those the rebuilt scene does not show. Without
// a renderer nothing was laid, so nothing is counted as lost. It also sets the load's result.
void TProjectApply::CountWhatWasNotLaid()
{
    TProjectLoadReport& report = doc_.project.LastProjectLoad();
    TDocumentScene& scene = doc_.scene;
    TDocumentModel& project = doc_.project;
    if (scene.Renderer()) {
        // What the rebuild could not lay again (a cell the grid no longer
        // has, a tile without a picture) is lost too.
        TTileObject3DLayerManager* bindings = project.LayerTiles();
        // The floor's layers by name (letters folded, the first of a name),
        // once: a file may name the floor's layers many times over.
        std::unordered_map<std::string, int> floorLayers;
        if (scene.Floor() && !keptFloor_.empty())
            for (int i = 0; i < scene.Floor()->LayerCount(); ++i)
                floorLayers.try_emplace(tessavo::platform::UpperAscii(scene.Floor()->Layer(i)->GetName()), i);
        for (const Kept& k : keptFloor_) {
            // Names are folded to capitals on both sides, so the file's spelling need not match
            // the scene's. A layer that is gone, or has no tile bound, counts as not laid.
            const auto found = floorLayers.find(tessavo::platform::UpperAscii(k.layer));
            const int layer = found == floorLayers.end() ? -1 : found->second;
            const TTileAndTextureParameters* bound =
                layer >= 0 ? bindings->GetLayerTileAndTexture(scene.Floor()->Layer(layer), k.layer) : nullptr;
            if (!bound || !bound->Tile)
                ++report.FloorTilesNotLaid;
        }
        // The walls as the rebuild left them.
        auto wallAt = [&project](int i) {
            // The index was checked in TakeTiles, but the rebuild may have changed the walls
            // since. An index that no longer fits gives null, and its tile counts as not laid.
            return project.Walls() && i >= 0 && i < project.Walls()->SegmentCount()
                       ? project.Walls()->GetSegment(static_cast<unsigned>(i))
                       : nullptr;
        };
        for (const Kept& k : keptWalls_) {
            const TWallSegment* wall = wallAt(k.wall);
            const TTileAndTextureParameters* bound = wall ? bindings->GetLayerTileAndTexture(wall, k.layer) : nullptr;
            if (!bound || !bound->Tile)
                ++report.WallTilesNotLaid;
        }
        TTileLayer3DList* inserts = project.TileInserts();
        for (const Kept& k : keptInserts_) {
            const TWallSegment* wall = wallAt(k.wall);
            const TVirtualGridCreator* grid = wall ? wall->GetTileGridCreator(k.layer) : nullptr;
            // An insert is lost when its wall or grid is gone, or when the grid has nothing at
            // that row and column.
            if (!grid || !inserts->HasInsertAt(grid, k.row, k.column))
                ++report.InsertedTilesNotLaid;
        }
    }
    Lap("what was not laid again counted");
    if (scene.Renderer())
        doc_.TellMissingRoomFiles();
    if (report.LostSomething())
        tessavo::document::Trace("project read with losses: " + report.LossText());
    // Zero is a success as well: a project may hold walls and no elements.
    result_ = report.PlacedElements;
}

// ---- the thumbnail ----

std::unique_ptr<QImage> TCommandServices::ReadProjectThumbnail(TStream* stream)
{
    // Gets the picture from the end of the file without reading the project. No picture, a damaged
    // one and a stream error all give null.
    if (!stream)
        return nullptr;
    std::unique_ptr<QImage> picture;
    const std::int64_t position = stream->GetPosition();
    try {
        const std::int64_t size = stream->Size();
        // A stream shorter than the trailer cannot hold one, and the seek below would go before
        // its start.
        if (size >= kProjectThumbnailTrailer) {
            stream->SetPosition(size - kProjectThumbnailTrailer);
            char tag[9] = {};
            stream->ReadBuffer(tag, 9);
            const bool isTag = tessavo::platform::EqualsAsciiNoCase(std::string_view(tag, 9), kProjectThumbnailTag);
            // Without the tag the last bytes belong to something else; -1 then fails the range
            // check below.
            const std::int64_t offset = isTag ? ReadInt32(*stream) : -1;
            const std::int64_t end = size - kProjectThumbnailTrailer;
            // The position comes from the file and is checked before memory is taken for it. It
            // must lie before the trailer, and the picture must keep to the size limit. In a file
            // of 8013 bytes with a trailer of 13, end is 8000, and position 5000 gives 3000 bytes.
            if (offset >= 0 && offset < end && end - offset <= kMaxProjectThumbnailBytes) {
                std::string jpeg(static_cast<std::size_t>(end - offset), '\0');
                stream->SetPosition(offset);
                stream->ReadBuffer(jpeg.data(), jpeg.size());
                tessavo::image::DecodeResult decoded = tessavo::image::decode(jpeg, tessavo::image::Format::Jpeg);
                if (decoded.ok())
                    picture = std::make_unique<QImage>(std::move(decoded.image));
            }
        }
    } catch (const EStreamError&) {
        picture.reset();
    }
    // The caller's position is put back whether or not a picture was found, so a project can be
    // read from the same stream afterwards.
    stream->SetPosition(position);
    return picture;
}

#pragma once
// The photo scene: the lighting engine's own copy of the room, one scene object
// per visible layer of every 3D object, faces in world metres. The front end
// builds a new ObiektySceny for every photo and stores it in photoScene; the
// engine walks photoScene->objects by number (position from 0).

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct PunktF {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One four-cornered face.
struct MFace {
    PunktF corners[4];  // world space, metres, in the model's corner order
    float texCoords[4][2] = {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}};
    PunktF normals[4];  // as the model gives them
};

// What the engine needs of a scene object: draw it, bind its texture.
class IObiektSceny {
public:
    virtual ~IObiektSceny() = default;
    // Draws the faces with the current GL state, in immediate mode.
    virtual void Draw() const = 0;
    // Binds the object's texture to the 2D target of the active unit.
    virtual void BindTexture() const = 0;

    std::vector<MFace> faces;
};

class ObiektSceny : public IObiektSceny {
public:
    void Draw() const override;
    void BindTexture() const override;

    std::uint8_t hidden = 0;  // left out of the stages that test it (cube targets, mirrors, transparent stage)
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0, minZ = 0.0, maxZ = 0.0;  // box of faces
    std::uint32_t colour = 0;       // 0x00BBGGRR
    std::uint8_t mirror = 0;        // a horizontal mirror at its top (with reflect not 0)
    std::uint8_t mirrorTarget = 0;  // its face plane is a two-sided mirror
    std::string objectName;         // "SCIANA" wall, "SUFIT" ceiling, "PODLOGA" floor, else the model's
    std::uint8_t alpha = 255;       // opacity, 255 opaque
    std::uint8_t phongStrength = 0;
    std::uint8_t reflect = 0;       // 0 to 255; 255 for mirrors
    std::int32_t textureId = 0;     // GL texture of the layer, 0 none
    // A grouted tile's picture: framed in black, the frame's share of each
    // texel in its alpha; it shows rgb + groutColour * alpha, opaque.
    std::uint8_t grouted = 0;
    std::uint32_t groutColour = 0;  // 0x00BBGGRR
    std::uint8_t mirrorBlur = 0;    // 0 sharp; else the mirror picture is blurred by mirrorBlur / 255
};

class ObiektySceny {
public:
    std::deque<ObiektSceny> objects;
};

// The current photo scene; null until the first photo.
extern std::unique_ptr<ObiektySceny> photoScene;

// The objects of photoScene, an empty list when there is none.
const std::deque<ObiektSceny>& PhotoSceneObjects();

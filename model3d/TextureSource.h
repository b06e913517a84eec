#pragma once
// What meshes need of the GL texture cache: the layers keep a texture id and
// the source it came from, and ask that source to make, name and bind it. The
// catalogue's texture manager implements it; the renderer that owns the
// manager hands it to the meshes it draws (a TTextureManager* converts).
#include <cstdint>
#include <string>

// How a drawer that binds GL names itself (the lit photo) shows a texture
// id as Bind would: `name` bound on its unit, its texture coordinates turned
// by `turn` quarter turns (Turn), and, where grouted, each texel's colour
// taken as rgb + groutColour * alpha, opaque (a grouted tile picture is
// framed in black, the frame's share of each texel in its alpha).
struct TTextureLook {
    int name = 0;                  // GL name; 0: none
    int turn = 0;                  // quarter turns counter-clockwise as seen, 0 to 3
    bool grouted = false;
    std::int32_t groutColour = 0;  // 0xBBGGRR

    // Where texture coordinates (u, v) of the turned picture find the
    // picture as uploaded (v up).
    static void Turn(int turn, double& u, double& v) {
        const double s = u, t = v;
        switch (turn & 3) {
        case 1: u = t; v = 1.0 - s; break;
        case 2: u = 1.0 - s; v = 1.0 - t; break;
        case 3: u = 1.0 - t; v = s; break;
        default: break;
        }
    }
};

class TTextureSource {
public:
    virtual ~TTextureSource() = default;

    // GL id of the texture for a picture (remote address or catalogue path,
    // local file) or, with an empty local name, for a plain colour
    // (0xBBGGRR); 0 when there is none. downloadOnly: the picture is only
    // brought into the cache, ahead of need (nothing shows it yet); 0.
    virtual int GetTexture(const std::string& remote, const std::string& local, std::int32_t colour,
                           bool downloadOnly) = 0;
    // The local file name registered for *glId; empty when unknown or null.
    virtual std::string GetTextureNameOf(const int* glId) const = 0;
    // Makes the texture current on the current GL context, and back to none.
    // What Bind sets up may take more than the texture itself (a tile's
    // grout colour is laid as it is drawn).
    virtual void Bind(int glId) = 0;
    virtual void Unbind() = 0;
    // An id that shows the texture's own pixels when bound with
    // glBindTexture and drawn with GL_MODULATE, for a drawer that does not
    // bind through Bind; most ids are that already.
    virtual int OwnPixels(int glId) { return glId; }
    // How to show the id with a GL name bound plainly; most ids are that
    // name, as they are, unturned and without grout.
    virtual TTextureLook Look(int glId) const { return TTextureLook{glId}; }
};

#pragma once
// GL textures of the picture carousel, kept by name.
//
// Every call works on the GL context that is current; the textures themselves
// are deleted by their user (the carousel), which knows when its context is
// still there. Pictures loaded from files are cached by name (compared without
// regard to case); pictures added directly are not looked up, so one name may
// be added twice and gives two textures.

#include <GL/gl.h>

#include <QImage>
#include <QString>

#include <utility>
#include <vector>

namespace tessavo::tools {

class TexturesManager {
public:
    // Sets the default texture state of the current context: 2D texturing on,
    // modulate, repeat in s and t, linear magnification, trilinear
    // minification.
    TexturesManager();
    // Unbinds, turns 2D texturing off and forgets the list (no GL deletes).
    ~TexturesManager();
    TexturesManager(const TexturesManager&) = delete;
    TexturesManager& operator=(const TexturesManager&) = delete;

    // The texture cached under `name`, else one made from the file of that
    // name: BMP and JPG through an opaque copy, PNG keeping its transparency;
    // a missing or empty file, or a file of another type, gives a plain white
    // 64 x 64 picture. The result is cached under the name.
    GLuint LoadTexture(const QString& name);
    // 0 for a null picture; else a new texture from it, listed under `name`.
    GLuint AddTexture(const QString& name, const QImage* bitmap);

    // A new texture with all mipmap levels: RGB from the picture, rows bottom
    // up; a picture with an alpha channel gives RGBA with a fixed alpha of 200.
    static GLuint TextureFromBitmap(const QImage& bitmap);
    // The same for a PNG picture: RGBA with the picture's own alpha when it
    // has transparency, else RGB.
    static GLuint TextureFromPng(const QImage& png);

    // Binds texture 0, then `texture`, to the 2D target.
    void Bind(GLuint texture);
    void Unbind() { Bind(0); }

    int Count() const { return static_cast<int>(list_.size()); }

    // The context went away without notice: the destructor then makes no GL
    // call.
    void Abandon() { abandoned_ = true; }

private:
    std::vector<std::pair<QString, GLuint>> list_;
    bool abandoned_ = false;
};

}  // namespace tessavo::tools

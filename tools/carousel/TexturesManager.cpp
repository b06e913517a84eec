#include "tools/carousel/TexturesManager.h"

#include <GL/glu.h>

#include <QFileInfo>

#include <cstdint>

#include "platform/codepage/NoCase.h"

namespace tessavo::tools {

namespace {

// One buffer, bottom row first, 3 or 4 bytes a pixel, uploaded with every
// mipmap level.
GLuint UploadRows(const std::vector<std::uint8_t>& buffer, int width, int height, int bytesPerPixel)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, -1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = bytesPerPixel == 4 ? GL_RGBA : GL_RGB;
    gluBuild2DMipmaps(GL_TEXTURE_2D, bytesPerPixel == 4 ? GL_RGBA : GL_RGB, width, height, format,
                      GL_UNSIGNED_BYTE, buffer.data());
    return name;
}

QImage WhitePicture()
{
    QImage white(64, 64, QImage::Format_RGB888);
    white.fill(Qt::white);
    return white;
}

}  // namespace

TexturesManager::TexturesManager()
{
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

TexturesManager::~TexturesManager()
{
    if (!abandoned_) {
        Unbind();
        glDisable(GL_TEXTURE_2D);
    }
    list_.clear();
}

GLuint TexturesManager::LoadTexture(const QString& name)
{
    for (const auto& [listed, texture] : list_)
        if (tessavo::platform::EqualsAsciiNoCase(listed, name))
            return texture;

    QImage picture;
    if (!name.isEmpty() && QFileInfo(name).isFile()) {
        const QString extension = QFileInfo(name).suffix();
        if (tessavo::platform::EqualsAsciiNoCase(extension, u"PNG")) {
            QImage png(name, "PNG");
            if (!png.isNull()) {
                const GLuint texture = TextureFromPng(png);
                list_.emplace_back(name, texture);
                return texture;
            }
        } else if (tessavo::platform::EqualsAsciiNoCase(extension, u"BMP")) {
            picture = QImage(name, "BMP");
        } else if (tessavo::platform::EqualsAsciiNoCase(extension, u"JPG")) {
            // A JPEG is copied into an opaque picture first.
            picture = QImage(name, "JPG").convertToFormat(QImage::Format_RGB888);
        }
    }
    // No file, an unreadable one or one of another type: a white picture
    // stands in, so that the carousel still shows a card in its place.
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        picture = WhitePicture();
    const GLuint texture = TextureFromBitmap(picture);
    list_.emplace_back(name, texture);
    return texture;
}

GLuint TexturesManager::AddTexture(const QString& name, const QImage* bitmap)
{
    if (!bitmap)
        return 0;
    const GLuint texture = TextureFromBitmap(bitmap->isNull() ? WhitePicture() : *bitmap);
    list_.emplace_back(name, texture);
    return texture;
}

GLuint TexturesManager::TextureFromBitmap(const QImage& bitmap)
{
    const int width = bitmap.width();
    const int height = bitmap.height();
    const int bytes = bitmap.hasAlphaChannel() ? 4 : 3;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width) * height * bytes);
    std::size_t o = 0;
    for (int y = 0; y < height; ++y) {
        const int row = height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const QRgb c = bitmap.pixel(x, row);
            buffer[o++] = static_cast<std::uint8_t>(qRed(c));
            buffer[o++] = static_cast<std::uint8_t>(qGreen(c));
            buffer[o++] = static_cast<std::uint8_t>(qBlue(c));
            if (bytes == 4)
                buffer[o++] = 200;
        }
    }
    return UploadRows(buffer, width, height, bytes);
}

GLuint TexturesManager::TextureFromPng(const QImage& png)
{
    const int width = png.width();
    const int height = png.height();
    const int bytes = png.hasAlphaChannel() ? 4 : 3;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(width) * height * bytes);
    std::size_t o = 0;
    for (int y = 0; y < height; ++y) {
        const int row = height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const QRgb c = png.pixel(x, row);
            buffer[o++] = static_cast<std::uint8_t>(qRed(c));
            buffer[o++] = static_cast<std::uint8_t>(qGreen(c));
            buffer[o++] = static_cast<std::uint8_t>(qBlue(c));
            if (bytes == 4)
                buffer[o++] = static_cast<std::uint8_t>(qAlpha(c));
        }
    }
    return UploadRows(buffer, width, height, bytes);
}

void TexturesManager::Bind(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace tessavo::tools

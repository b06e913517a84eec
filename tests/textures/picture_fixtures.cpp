/*
 * Builds the pictures and tiles that the texture tests share and measures the results. A test
 * draws an image, encodes it, writes it to the path given to a tile, and then counts in-between
 * reds to tell a filtered picture from a plain stretch.
 */
#include "tests/textures/picture_fixtures.h"

#include "platform/image/Image.h"

namespace textures_test {

QImage twoColour(int w, int h, QRgb left, QRgb right) {
    QImage im(w, h, QImage::Format_RGB32);
    // With an odd width the right half gets the extra column: 9 wide gives 4 left and 5 right.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.setPixel(x, y, x < w / 2 ? left : right);
    return im;
}

std::string jpegOf(const QImage& image) {
    // Encoded at 100 to keep the colours near those drawn, since tests compare pixels with them.
    return tessavo::image::encode(image, tessavo::image::Format::Jpeg, 100);
}

TTile* addTile(TTileTreeNode& node, const std::filesystem::path& picture, int widthMm, int heightMm) {
    TTile* t = node.AddTile();
    t->SetPicturePath(picture);
    t->width = widthMm;
    t->height = heightMm;
    t->name = "tile";
    return t;
}

int countMidReds(const QImage& image, int lo, int hi) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(image.pixel(x, y));
            if (r > lo && r < hi) ++n;
        }
    return n;
}

}  // namespace textures_test

#pragma once
// Pictures for the texture tests: generated, encoded with our own codecs.
#include "catalogue/TileTree.h"

#include <QImage>

#include <filesystem>
#include <string>

namespace textures_test {

// w x h, left half one colour, right half another; top rows marked.
QImage twoColour(int w, int h, QRgb left, QRgb right);
std::string jpegOf(const QImage& image);
// A tile (owned by the node) whose picture path is dir/name.
TTile* addTile(TTileTreeNode& node, const std::filesystem::path& picture, int widthMm, int heightMm);
// Counts pixels whose red lies strictly between lo and hi.
int countMidReds(const QImage& image, int lo, int hi);

}  // namespace textures_test

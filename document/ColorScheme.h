#pragma once
// A room colour scheme downloaded from the catalogue server: materials
// (texture synchronisation codes) for the three wall bands and the floor, the
// band heights, and a preview picture. The document owns its schemes; they
// are loaded by document/ColorSchemeDownload.h.

#include <QImage>

#include <cstdint>
#include <string>

class ColorScheme {
public:
    std::int32_t id = -1;
    std::string name;
    std::string bottomMaterial;
    std::string decorMaterial;
    std::string topMaterial;
    std::string floorMaterial;
    std::int32_t bottomBandHeight = -1;  // mm
    std::int32_t decorBandHeight = -1;   // mm
    QImage preview;                      // null when the scheme has none
};

#pragma once
// TTextGL: short texts (millimetre figures) drawn as flat glyph polygons in the
// 3D scene, transformed like any other geometry.
//
// Glyphs are the outlines of Liberation Sans read from its font file with
// FreeType (so every machine draws the same shapes), flattened and
// triangulated with the GLU tessellator into 96 display lists, one per
// character code 32 to 127, on the first DrawText. One em is one unit, the
// baseline lies at y = 0, glyphs in the z = 0 plane; each list ends by moving
// along +x by the glyph's advance. Glyphs take the current colour; lighting,
// depth and colour are the caller's.

#include <filesystem>
#include <string>

#include "geometry/Punkt.h"

class TTextGL {
public:
    // Where the glyphs come from; tests and installations may point elsewhere.
    static std::filesystem::path DefaultFontFile();

    TTextGL();
    explicit TTextGL(std::filesystem::path fontFile);
    // Deletes the lists when they were built (the context must be current).
    ~TTextGL();
    TTextGL(const TTextGL&) = delete;
    TTextGL& operator=(const TTextGL&) = delete;

    // Draws the text starting at position (metres), in the frame of the
    // column-major 4x4 orientation: its first axis is the writing direction,
    // its second the glyphs' up, their lengths the size of one em. Bytes
    // outside 32..127 are skipped.
    void DrawText(const char* text, const Punkt& position, const double orientation[16]);

    // Advance of the text in ems (0 before the glyphs are built).
    double Advance(const std::string& text) const;
    bool GlyphsBuilt() const { return listBase != -1; }
    // Whether the font file could be read (the lists are then empty).
    bool FontLoaded() const { return fontLoaded; }
    // The context that held the lists is gone: forget them without deleting,
    // so the next DrawText builds them again.
    void ForgetLists() { listBase = -1; }

    int listBase = -1;

private:
    void BuildGlyphLists();

    std::filesystem::path fontPath;
    bool fontLoaded = false;
    double advances[96] = {};
};

#include "view3d/TextGL.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "view3d/ViewTrace.h"

namespace {

constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 96;

using Vertex = std::array<double, 3>;
using Contour = std::vector<Vertex>;

// Outline of one glyph in ems, curves flattened to lines.
struct OutlineBuilder {
    double scale = 1.0;      // ems per font unit
    double tolerance = 1.0;  // largest distance of a chord from its curve, font units
    std::vector<Contour> contours;
    FT_Vector last{};

    void Add(double x, double y) { contours.back().push_back({x * scale, y * scale, 0.0}); }

    // Pieces for a curve whose control polygon bends by `bend` (font units).
    int Pieces(double bend, double factor) const
    {
        const double n = std::ceil(std::sqrt(bend * factor / tolerance));
        return std::clamp(static_cast<int>(n), 1, 64);
    }
};

double Len(double x, double y) { return std::sqrt(x * x + y * y); }

int MoveTo(const FT_Vector* to, void* user)
{
    auto* b = static_cast<OutlineBuilder*>(user);
    b->contours.emplace_back();
    b->Add(static_cast<double>(to->x), static_cast<double>(to->y));
    b->last = *to;
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    auto* b = static_cast<OutlineBuilder*>(user);
    b->Add(static_cast<double>(to->x), static_cast<double>(to->y));
    b->last = *to;
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* b = static_cast<OutlineBuilder*>(user);
    const double x0 = static_cast<double>(b->last.x), y0 = static_cast<double>(b->last.y);
    const double x1 = static_cast<double>(control->x), y1 = static_cast<double>(control->y);
    const double x2 = static_cast<double>(to->x), y2 = static_cast<double>(to->y);
    // A quadratic piece of length 1/n strays at most |P0 - 2 P1 + P2| / (8 n^2).
    const int n = b->Pieces(Len(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2), 1.0 / 8.0);
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1.0 - t;
        b->Add(u * u * x0 + 2 * u * t * x1 + t * t * x2, u * u * y0 + 2 * u * t * y1 + t * t * y2);
    }
    b->last = *to;
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* b = static_cast<OutlineBuilder*>(user);
    const double x0 = static_cast<double>(b->last.x), y0 = static_cast<double>(b->last.y);
    const double x1 = static_cast<double>(c1->x), y1 = static_cast<double>(c1->y);
    const double x2 = static_cast<double>(c2->x), y2 = static_cast<double>(c2->y);
    const double x3 = static_cast<double>(to->x), y3 = static_cast<double>(to->y);
    const double bend = std::max(Len(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2),
                                 Len(x1 - 2 * x2 + x3, y1 - 2 * y2 + y3));
    const int n = b->Pieces(bend, 3.0 / 4.0);
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1.0 - t;
        const double a = u * u * u, bb = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        b->Add(a * x0 + bb * x1 + c * x2 + d * x3, a * y0 + bb * y1 + c * y2 + d * y3);
    }
    b->last = *to;
    return 0;
}

// The tessellator's callbacks while a glyph list is being compiled.
struct TessState {
    std::deque<Vertex> extra;  // vertices made where outlines cross
    bool failed = false;
};

void TessBegin(GLenum type) { glBegin(type); }
void TessVertex(void* data) { glVertex3dv(static_cast<const GLdouble*>(data)); }
void TessEnd() { glEnd(); }
void TessCombine(GLdouble coords[3], void* /*data*/[4], GLfloat /*weight*/[4], void** out,
                 void* user)
{
    auto* s = static_cast<TessState*>(user);
    s->extra.push_back({coords[0], coords[1], coords[2]});
    *out = s->extra.back().data();
}
void TessError(GLenum /*code*/, void* user) { static_cast<TessState*>(user)->failed = true; }

void TessellateGlyph(GLUtesselator* tess, std::vector<Contour>& contours, TessState& state)
{
    gluTessBeginPolygon(tess, &state);
    for (Contour& c : contours) {
        // The closing point repeats the first; the tessellator closes by itself.
        if (c.size() > 1 && c.front() == c.back())
            c.pop_back();
        if (c.size() < 3)
            continue;
        gluTessBeginContour(tess);
        for (Vertex& v : c)
            gluTessVertex(tess, v.data(), v.data());
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
}

}  // namespace

std::filesystem::path TTextGL::DefaultFontFile()
{
    return "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
}

TTextGL::TTextGL() : TTextGL(DefaultFontFile()) {}

TTextGL::TTextGL(std::filesystem::path fontFile) : fontPath(std::move(fontFile)) {}

TTextGL::~TTextGL()
{
    if (listBase != -1)
        glDeleteLists(static_cast<GLuint>(listBase), kGlyphCount);
}

double TTextGL::Advance(const std::string& text) const
{
    double sum = 0.0;
    for (unsigned char c : text)
        if (c >= kFirstCode && c < kFirstCode + kGlyphCount)
            sum += advances[c - kFirstCode];
    return sum;
}

void TTextGL::BuildGlyphLists()
{
    const GLuint base = glGenLists(kGlyphCount);
    if (base == 0)
        return;
    listBase = static_cast<int>(base);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    fontLoaded = FT_Init_FreeType(&library) == 0 &&
                 FT_New_Face(library, fontPath.c_str(), 0, &face) == 0 && face->units_per_EM > 0;
    if (!fontLoaded)
        view3d::Trace("3D text: cannot read the font " + fontPath.string());

    GLUtesselator* tess = fontLoaded ? gluNewTess() : nullptr;
    if (tess) {
        using Callback = _GLUfuncptr;
        gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&TessBegin));
        gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&TessVertex));
        gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(&TessEnd));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&TessCombine));
        gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&TessError));
        // TrueType fills by the non-zero rule.
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        gluTessNormal(tess, 0.0, 0.0, 1.0);
    }

    FT_Outline_Funcs funcs{};
    funcs.move_to = &MoveTo;
    funcs.line_to = &LineTo;
    funcs.conic_to = &ConicTo;
    funcs.cubic_to = &CubicTo;

    for (int i = 0; i < kGlyphCount; ++i) {
        OutlineBuilder outline;
        advances[i] = 0.0;
        if (tess && FT_Load_Char(face, static_cast<FT_ULong>(kFirstCode + i),
                                 FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
            const double unitsPerEm = face->units_per_EM;
            outline.scale = 1.0 / unitsPerEm;
            outline.tolerance = unitsPerEm / 2048.0;
            advances[i] = static_cast<double>(face->glyph->advance.x) / unitsPerEm;
            if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
                FT_Outline_Decompose(&face->glyph->outline, &funcs, &outline);
        }
        glNewList(base + static_cast<GLuint>(i), GL_COMPILE);
        if (!outline.contours.empty()) {
            glNormal3f(0.0f, 0.0f, 1.0f);
            TessState state;
            TessellateGlyph(tess, outline.contours, state);
            if (state.failed)
                view3d::Trace("3D text: glyph " + std::to_string(kFirstCode + i) +
                              " could not be tessellated");
        }
        glTranslated(advances[i], 0.0, 0.0);
        glEndList();
    }

    if (tess)
        gluDeleteTess(tess);
    if (face)
        FT_Done_Face(face);
    if (library)
        FT_Done_FreeType(library);
}

void TTextGL::DrawText(const char* text, const Punkt& position, const double orientation[16])
{
    if (listBase == -1)
        BuildGlyphLists();
    if (listBase == -1 || !text)
        return;
    // Only characters with a list of their own: any other byte would call a
    // list that belongs to someone else.
    std::string drawn;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= kFirstCode && c < kFirstCode + kGlyphCount)
            drawn.push_back(static_cast<char>(c));
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(position.x, position.y, position.z);
    glMultMatrixd(orientation);
    glPushAttrib(GL_LIST_BIT | GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glListBase(static_cast<GLuint>(listBase - kFirstCode));
    if (!drawn.empty())
        glCallLists(static_cast<GLsizei>(drawn.size()), GL_UNSIGNED_BYTE, drawn.data());
    glPopAttrib();
    glPopMatrix();
}

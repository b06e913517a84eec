// Overlays drawn into the frame (selection outline, tool overlay, plan rulers
// and guide lines, the cupboard designer's grid and floor picture), captures,
// the lighting view and the scene lights.
#include <GL/gl.h>

#include <QImage>

#include <cfloat>
#include <cstdio>

#include "catalogue/TileTexture.h"
#include "geometry/Macierz.h"
#include "model3d/Object3D.h"
#include "platform/gl/Surface.h"
#include "view3d/MyOpenGL.h"
#include "view3d/ObjectNames.h"
#include "view3d/PhotoHook.h"
#include "view3d/TextGL.h"
#include "view3d/ViewDocument.h"
#include "view3d/ViewHost.h"
#include "view3d/ViewTrace.h"
#include "view3d/GLAttrib.h"

// Qt resources of a static library are registered by hand, outside any namespace.
static void InitView3dResources() { Q_INIT_RESOURCE(view3d); }

namespace {

constexpr float kTick = 0.04f;
constexpr float kLongTick = 0.14f;
// The text the view shows when the lighting view cannot be produced here.
constexpr int kLightingNotSupportedText = 272;

std::string RulerLabel(int tick)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", tick / 5 * 500);
    return text;
}

struct Box {
    double lower[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double upper[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    void Add(const TObject3D& o)
    {
        double mn[3], mx[3];
        o.GetBoundingBox(mn, mx);
        for (int k = 0; k < 3; ++k) {
            lower[k] = std::min(lower[k], mn[k]);
            upper[k] = std::max(upper[k], mx[k]);
        }
    }
};

void Line(double x1, double y1, double z1, double x2, double y2, double z2)
{
    glVertex3d(x1, y1, z1);
    glVertex3d(x2, y2, z2);
}

}  // namespace

void TMyOpenGL::DrawSelectionOutline()
{
    if (state->SelectedId() < 0)
        return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The frame's own camera, so the box sits on its object in the walk view too.
    LoadViewMatrix();
    if (TObject3D* o = FindObjectById(state->SelectedId())) {
        if (state->SelectedFace() < 0)
            o->DrawSelectionOutline(-1, 0.0f, 1.0f, 0.0f, 2.0f);
        else
            o->DrawSelectionOutline(state->SelectedFace(), 1.0f, 0.0f, 1.0f, 3.0f);
    }
    glPopMatrix();
}

void TMyOpenGL::DrawToolOverlay()
{
    if (!host)
        return;
    const int tool = host->CurrentTool();
    if (tool == 2 || tool == 3) {
        if (TToolOverlay* overlay = host->GetActiveToolOverlay())
            overlay->Draw();
        return;
    }
    float c[4];
    if (tool != 1 || !host->GetZoomWindowRect(c))
        return;
    // The rubber band in view pixels: the corners come in logical pixels.
    const double ratio = surface->devicePixelRatio() > 0 ? surface->devicePixelRatio() : 1.0;
    const double w = width / ratio, h = height / ratio;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(-1.0f, 1.0f, 0.0f);
    glScaled(2.0 / w, -2.0 / h, 1.0);
    glLineWidth(1.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(255, 170, 23, 255);
    glBegin(GL_LINE_STRIP);
    glVertex3f(c[0], c[1], 0.5f);
    glVertex3f(c[2], c[1], 0.5f);
    glVertex3f(c[2], c[3], 0.5f);
    glVertex3f(c[0], c[3], 0.5f);
    glVertex3f(c[0], c[1], 0.5f);
    glEnd();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void TMyOpenGL::DrawPlanRulers()
{
    Box box;
    for (TObject3D* o : state->objects)
        if (o && o->Name == view3d::kWallName)
            box.Add(*o);
    // No wall: the box stays inverted and nothing is drawn.
    const double x0 = box.lower[0] + 0.15, y0 = box.lower[1] + 0.15;
    const double x1 = box.upper[0] - 0.15 + 0.001, y1 = box.upper[1] - 0.15 + 0.001;
    if (x0 > x1 && y0 > y1)
        return;

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glColor4f(0.3f, 0.3f, 0.3f, 1.0f);
    glLineWidth(1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    const Macierz4x4 alongX = Macierz4x4::FromAxes(Punkt(0.12, 0, 0), Punkt(0, 0.12, 0),
                                                   Punkt(0, 0, 0.12), Punkt());
    const Macierz4x4 alongY = Macierz4x4::FromAxes(Punkt(0, 0.12, 0), Punkt(-0.12, 0, 0),
                                                   Punkt(0, 0, 0.12), Punkt());
    // Along x, half a metre in front of the room.
    const double rulerY = y0 - 0.5;
    for (int i = 0; x0 + i * 0.1 <= x1; ++i) {
        const double x = x0 + i * 0.1;
        const bool labelled = i % 5 == 0;
        const double tick = labelled ? kLongTick : kTick;
        glBegin(GL_LINES);
        Line(x, rulerY, 0, x, rulerY + tick, 0);
        glEnd();
        if (labelled && textGL) {
            const std::string label = RulerLabel(i);
            textGL->DrawText(label.c_str(),
                             Punkt(x - label.size() * 0.03, rulerY + tick + 0.02, 0), alongX.m);
        }
    }
    // Along y, half a metre beside the room, the labels turned a quarter.
    const double rulerX = x0 - 0.5;
    for (int i = 0; y0 + i * 0.1 <= y1; ++i) {
        const double y = y0 + i * 0.1;
        const bool labelled = i % 5 == 0;
        const double tick = labelled ? kLongTick : kTick;
        glBegin(GL_LINES);
        Line(rulerX, y, 0, rulerX + tick, y, 0);
        glEnd();
        if (labelled && textGL) {
            const std::string label = RulerLabel(i);
            textGL->DrawText(label.c_str(),
                             Punkt(rulerX + tick + 0.06, y - label.size() * 0.03, 0), alongY.m);
        }
    }
    view3d::PopAttribWithMaterial();
}

void TMyOpenGL::DrawGuideLines()
{
    if (!document)
        return;
    int box[4];
    // The dragged element's footprint, else the selected element's; with
    // neither, nothing (the lines would run through an arbitrary point).
    if (!document->GetDraggedFootprintBox(box) &&
        !(state->SelectedId() != -1 && document->GetSelectedFootprintBox(box)))
        return;
    const float left = static_cast<float>(box[0]), top = static_cast<float>(box[1]);
    const float right = static_cast<float>(box[2]), bottom = static_cast<float>(box[3]);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0xF0F0);
    glColor4f(0.7f, 0.7f, 0.7f, 1.0f);
    glBegin(GL_LINES);
    auto vertex = [this](float px, float py) {
        const Punkt p = document->PlanToWorldPoint(px, py);
        glVertex3d(p.x, p.y, 0.05);
    };
    for (const float y : {top, bottom}) {
        vertex(-8000.0f, y);
        vertex(8000.0f, y);
    }
    for (const float x : {left, right}) {
        vertex(x, -8000.0f);
        vertex(x, 8000.0f);
    }
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    view3d::PopAttribWithMaterial();
}

void TMyOpenGL::DrawCupboardGrid()
{
    Box box;
    for (TObject3D* o : GetObjects())
        if (o && tessavo::platform::EqualsAsciiNoCase(o->Name, view3d::kWallName))
            box.Add(*o);
    if (box.lower[0] > box.upper[0])
        return;
    const double y1 = box.lower[1];
    const double lx = box.lower[0] + 0.15;
    const double ly = box.lower[1] + 0.145;
    const double lz = box.lower[2];
    const double ux = box.upper[0] - 0.15 + 0.001;
    const double uy = box.upper[1] - 0.15 + 0.001;
    const double uz = box.upper[2];
    const double zt = uz + 0.001;

    glPushAttrib(GL_POLYGON_BIT | GL_LIST_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4f(0.2f, 0.2f, 0.2f, 1.0f);
    glLineWidth(1.0f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    const Macierz4x4 glyphs = Macierz4x4::FromAxes(Punkt(0, 0.12, 0), Punkt(-0.12, 0, 0),
                                                   Punkt(0, 0, 0.12), Punkt());
    glMatrixMode(GL_MODELVIEW);

    // First ruler: along y on top of the back wall, every metre labelled.
    glPushMatrix();
    glTranslated(0, 0, uz);
    glRotated(90, 0, 1, 0);
    glTranslated(0, 0, -uz);
    for (int i = 0; y1 + i * 0.1 <= uy; ++i) {
        const double y = y1 + i * 0.1;
        const bool labelled = i != 0 && i % 10 == 0;
        const double tick = labelled ? kLongTick : kTick;
        glBegin(GL_LINES);
        Line(lx, y, zt, lx + tick, y, zt);
        glEnd();
        if (labelled && textGL) {
            const std::string label = RulerLabel(i);
            textGL->DrawText(label.c_str(), Punkt(lx + tick + 0.06, y - label.size() * 0.03, zt),
                             glyphs.m);
        }
    }
    glPopMatrix();

    // Second ruler: the heights, labelled from 0.
    glPushMatrix();
    glTranslated(-ux, -uy, -uz);
    glRotated(90, 0, 0, 1);
    glTranslated(ux, uy, uz);
    const double rulerY = ly + 0.145;
    for (int i = 0; static_cast<float>(lz) + i * 0.1 < uz - 0.01; ++i) {
        const double z = static_cast<float>(lz) + i * 0.1;
        const bool labelled = i % 10 == 0;
        const double tick = labelled ? kLongTick : kTick;
        glBegin(GL_LINES);
        Line(lx, rulerY, z, lx + tick, rulerY, z);
        glEnd();
        if (labelled && textGL) {
            const std::string label = RulerLabel(i);
            glPushMatrix();
            glTranslated(lx, rulerY, z);
            glRotated(90, 0, 1, 0);
            glRotated(90, 1, 0, 0);
            glTranslated(0, 0.06, 0);
            textGL->DrawText(label.c_str(), Punkt(), glyphs.m);
            glPopMatrix();
        }
    }
    glPopMatrix();

    // The dashed grid on the back wall.
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0xAAAA);
    glColor4f(0.35f, 0.35f, 0.35f, 1.0f);
    const double gx = lx + 0.001;
    glBegin(GL_LINES);
    for (int i = 0; y1 + i * 0.1 <= uy; ++i) {
        const double y = y1 + i * 0.1;
        Line(gx, y, lz, gx, y, uz);
    }
    for (int i = 0; lz + i * 0.1 < uz - 0.01; ++i) {
        const double z = lz + i * 0.1;
        Line(gx, y1, z, gx, uy, z);
    }
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    view3d::PopAttribWithMaterial();
}

void TMyOpenGL::LoadCupboardPictures()
{
    if (!textures || (floorBitmapTexture > 0 && glowTexture > 0))
        return;
    InitView3dResources();
    auto load = [this](int& id, const char* resource, const char* name) {
        if (id > 0)
            return;
        const QImage picture(QString::fromLatin1(resource));
        const int uploaded = picture.isNull() ? 0 : textures->AddTexture(name, picture);
        // A failure is tried again at the next frame.
        id = uploaded > 0 ? uploaded : -1;
    };
    load(floorBitmapTexture, ":/png/2008", "floor_bitmap.png");
    load(glowTexture, ":/png/2009", "glow.png");
}

void TMyOpenGL::DrawCupboardFloor()
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT |
                 GL_TEXTURE_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glScalef(5.0f, 5.0f, 5.0f);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // White lines: 25 x 25 m in cells of 1.25 m.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glLineWidth(0.25f);
    glBegin(GL_LINES);
    for (int i = 0; i <= 20; ++i) {
        const double v = -2.5 + i * 0.25;
        Line(v, -2.5, 0, v, 2.5, 0);
        Line(-2.5, v, 0, 2.5, v, 0);
    }
    glEnd();
    glEnable(GL_LIGHTING);

    LoadCupboardPictures();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 0.2f);
    if (floorBitmapTexture > 0)
        textures->Bind(floorBitmapTexture);
    else
        glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0, 0);
    glVertex3f(-2.5f, -2.5f, 0.0f);
    glTexCoord2f(1, 0);
    glVertex3f(2.5f, -2.5f, 0.0f);
    glTexCoord2f(1, 1);
    glVertex3f(2.5f, 2.5f, 0.0f);
    glTexCoord2f(0, 1);
    glVertex3f(-2.5f, 2.5f, 0.0f);
    glEnd();
    if (floorBitmapTexture > 0)
        textures->Unbind();
    glPopMatrix();
    view3d::PopAttribWithMaterial();
}

// ---- captures and the lighting view ----

std::unique_ptr<TViewJpeg> TMyOpenGL::CaptureJpeg()
{
    auto jpeg = std::make_unique<TViewJpeg>();
    // What the view shows: the lighting view while it is up, else a frame
    // drawn for the picture (never an ID image or whatever a pick left).
    if (litShown && !LitPicture().isNull())
        jpeg->Picture = litPicture.convertToFormat(QImage::Format_RGB888);
    else
        jpeg->Picture = RenderToImage(false);
    return jpeg;
}

void TMyOpenGL::DrawLitPicture()
{
    ++surfaceFrames_;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    // Whatever the view's other drawing left: the whole picture, from unit 0.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, litTarget.colourTexture());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glBindTexture(GL_TEXTURE_2D, 0);
    view3d::PopAttribWithMaterial();
}

bool TMyOpenGL::RenderLitScene()
{
    if (!PhotoSupported()) {
        if (host)
            host->SetStatusHint(kLightingNotSupportedText);
        return false;
    }
    if (!MakeCurrent() || !EnsureTarget(litTarget))
        return false;
    photoHook->SetBrightness(host ? static_cast<float>(host->BrightnessPosition()) * 0.01f : 1.0f);
    photoHook->PrepareScene(*this);
    // The photo goes into a target of its own, so that a capture of the view
    // can return it while it is shown; the view then shows that picture.
    litSteps_.running = false;
    litTarget.bind();
    photoHook->RenderPhoto(*this);
    litPicture = litTarget.toImage();
    litPictureRead = true;
    RestoreSurfaceFramebuffer();
    DrawLitPicture();
    litShown = true;
    InvalidateIdImage();
    surface->present();
    return true;
}

TMyOpenGL::LitStep TMyOpenGL::LitSceneStep(bool begin, std::chrono::steady_clock::time_point until)
{
    if (begin) {
        litSteps_.running = false;
        if (!PhotoSupported()) {
            if (host)
                host->SetStatusHint(kLightingNotSupportedText);
            return LitStep::Failed;
        }
        if (!MakeCurrent() || !EnsureTarget(litWork))
            return LitStep::Failed;
        photoHook->SetBrightness(host ? static_cast<float>(host->BrightnessPosition()) * 0.01f : 1.0f);
        if (!photoHook->BeginPhoto(*this)) {
            RestoreSurfaceFramebuffer();
            return LitStep::Failed;
        }
        litSteps_.running = true;
        litSteps_.surfaceFrame = surfaceFrames_;
        RestoreSurfaceFramebuffer();
        return LitStep::More;
    }
    // A frame drawn into the view since ended the lighting view.
    if (!litSteps_.running || litSteps_.surfaceFrame != surfaceFrames_ || !photoHook || !MakeCurrent() ||
        !litWork.created()) {
        litSteps_.running = false;
        return LitStep::Failed;
    }
    litWork.bind();
    const TPhotoProgress progress = photoHook->PhotoStep(*this, until);
    RestoreSurfaceFramebuffer();
    if (progress == TPhotoProgress::More)
        return LitStep::More;
    litSteps_.running = false;
    if (progress == TPhotoProgress::Failed)
        return LitStep::Failed;
    // The finished photo is the one shown and captured from now on; its
    // picture is read when a capture first asks for it.
    std::swap(litTarget, litWork);
    litPicture = QImage();
    litPictureRead = false;
    DrawLitPicture();
    litShown = true;
    InvalidateIdImage();
    return LitStep::Done;
}

const QImage& TMyOpenGL::LitPicture()
{
    if (!litPictureRead && litTarget.created() && MakeCurrent()) {
        litPicture = litTarget.toImage();
        RestoreSurfaceFramebuffer();
    }
    litPictureRead = true;
    return litPicture;
}

bool TMyOpenGL::RedrawLitPicture()
{
    if (!litShown || !litTarget.created() || inFrame || !MakeCurrent())
        return false;
    RestoreSurfaceFramebuffer();
    DrawLitPicture();
    return true;
}

std::vector<TSceneLight> TMyOpenGL::CollectSceneLights()
{
    std::vector<TSceneLight> lights;
    worldMatrices.clear();
    if (!MakeCurrent())
        return lights;
    glMatrixMode(GL_MODELVIEW);
    for (TObject3D* o : state->objects) {
        if (!o)
            continue;
        std::array<double, 16> world{};
        glPushMatrix();
        glLoadIdentity();
        o->ApplyTransform();
        glGetDoublev(GL_MODELVIEW_MATRIX, world.data());
        glPopMatrix();
        glPopMatrix();
        worldMatrices[o] = world;
        if (!o->Visible)
            continue;
        std::array<double, 16> turn = world;
        turn[12] = turn[13] = turn[14] = 0.0;
        const std::size_t groups = std::min(o->GroupNames.size(), o->CircleGroups.size());
        for (std::size_t g = 0; g < groups; ++g) {
            const std::string& name = o->GroupNames[g];
            const bool zGroup = !name.empty() && name.back() == 'Z';
            for (const CCircle& c : o->CircleGroups[g]) {
                float p[3] = {static_cast<float>(c.Centre[0] * 0.001),
                              static_cast<float>(c.Centre[1] * 0.001),
                              static_cast<float>(c.Centre[2] * 0.001)};
                TransformPointByMatrix(world.data(), p);
                float d[3] = {static_cast<float>(c.Direction[0]), static_cast<float>(c.Direction[1]),
                              static_cast<float>(c.Direction[2])};
                TransformPointByMatrix(turn.data(), d);
                Punkt direction(d[0], d[1], d[2]);
                if (zGroup)
                    direction = -direction;
                const bool vertical = c.Direction[0] == 0.0 && c.Direction[1] == 0.0 &&
                                      (c.Direction[2] == 1.0 || c.Direction[2] == -1.0);
                if (vertical)
                    direction = -direction;
                lights.emplace_back(Punkt(p[0], p[1], p[2]), direction);
            }
        }
    }
    return lights;
}

const double* TMyOpenGL::GetWorldMatrix(const TObject3D* object) const
{
    const auto it = worldMatrices.find(object);
    return it == worldMatrices.end() ? nullptr : it->second.data();
}

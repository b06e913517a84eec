// The photo's set-up and frame cut into pieces, for a photo made in steps:
// the same passes, in the same order, as SceneHasChanged and Render make.
#include "render/engine/GLSLRenderer.h"

#include "render/PhotoScene.h"
#include "render/engine/Funkcjepomocnicze.h"
#include "render/engine/RenderSwitches.h"

#include <GL/glext.h>

std::vector<GLSLRenderer::Piece> GLSLRenderer::SetUpPieces() const {
    using Kind = Piece::Kind;
    std::vector<Piece> pieces;
    // The lights' textures Init left: a light a piece (a depth map of a
    // lamp is memory the driver makes ready), before anything uses them.
    if (shadowTexturesOwed_) {
        for (int i = 0; i < kMaxPhotoLights; ++i) pieces.push_back(Piece{Kind::ShadowTexture, i});
        pieces.push_back(Piece{Kind::ShadowTexturesEnd});
    }
    pieces.push_back(Piece{Kind::SetUpHead});
    if (!enabled) return pieces;
    if (renderSwitches.lightsOn) {
        const int tile = sharedPixelBuffer.size;
        for (int i = 0; i < lightCount; ++i) {
            const swiatlo& light = lights[i];
            if (!light.on || !light.active || !light.directed) continue;
            const int tiles = DepthTiles(light.shadowMapSize, tile);
            for (int t = 0; t < tiles * tiles; ++t) pieces.push_back(Piece{Kind::DepthTile, i, t});
        }
        for (int i = 0; i < lightCount; ++i) {
            const swiatlo& light = lights[i];
            if (light.on && light.active && !light.directed) pieces.push_back(Piece{Kind::CubeDepth, i});
        }
    }
    if (reflections) pieces.push_back(Piece{Kind::CubeMaps});
    return pieces;
}

std::vector<GLSLRenderer::Piece> GLSLRenderer::FramePieces() const {
    using Kind = Piece::Kind;
    std::vector<Piece> pieces{Piece{Kind::Clear}};
    if (!initialized) return pieces;
    pieces.push_back(Piece{Kind::BasePass});
    if (renderSwitches.lightsOn) {
        pieces.push_back(Piece{Kind::LightPassesBegin});
        for (LightProgram kind :
             {LightProgram::Spot, LightProgram::Lighttube, LightProgram::Omnilight, LightProgram::Sun})
            for (int i = 0; i < lightCount; ++i)
                if (LightSelected(i, static_cast<int>(kind)))
                    pieces.push_back(Piece{Kind::LightPass, i, 0, static_cast<int>(kind)});
        pieces.push_back(Piece{Kind::LightPassesEnd});
    }
    if (renderSwitches.cubeReflectionsOn) pieces.push_back(Piece{Kind::CubeReflections});
    if (renderSwitches.transparentOn) pieces.push_back(Piece{Kind::Transparent});
    if (renderSwitches.mirrorsOn) pieces.push_back(Piece{Kind::Mirrors});
    return pieces;
}

bool GLSLRenderer::RunPiece(const Piece& piece, std::size_t& position, std::chrono::steady_clock::time_point until) {
    const std::size_t all = PhotoSceneObjects().size();
    const std::size_t next = RunPieceFrom(piece, position, until);
    // A piece whose last work the driver has not finished yet goes on in a
    // later step.
    if (next >= all && !driverFence_) return true;
    position = next;
    return false;
}

std::size_t GLSLRenderer::RunPieceFrom(const Piece& piece, std::size_t first,
                                       std::chrono::steady_clock::time_point until) {
    using Kind = Piece::Kind;
    const std::size_t all = PhotoSceneObjects().size();
    const bool lightOk = piece.light >= 0 && piece.light < lightCount;
    switch (piece.kind) {
    case Kind::ShadowTexture:
        MakeShadowTextures(piece.light);
        return all;

    case Kind::ShadowTexturesEnd:
        EndShadowTextures();
        shadowTexturesOwed_ = false;
        return all;

    case Kind::SetUpHead:
        ResetRenderSwitches();
        if (enabled) PrepareMirrors();
        return all;

    case Kind::DepthTile: {
        if (!lightOk) return all;
        swiatlo& light = lights[piece.light];
        const GLuint depth = shadowTextures[piece.light];
        const int tile = sharedPixelBuffer.size, map = light.shadowMapSize;
        if (tile <= 0 || map <= 4 || !depth) return all;
        SwitchScope windowState;
        if (!sharedPixelBuffer.MakeCurrent()) {
            if (piece.tile == 0 && first == 0)
                RenderErrorLog("No off-screen target for the shadow maps; the photo has no shadows.");
            return all;
        }
        std::size_t next = all;
        // Drawn whole already when the driver is still drawing it (fenced).
        if (!driverFence_) {
            if (piece.tile == 0 && first == 0)
                BeginDepthMap(piece.light, map, depth);
            else
                depthLight_ = light.outsideView.size() == all ? piece.light : -1;
            DepthTileState(piece.light, tile, map, piece.tile, first == 0);
            next = DrawDepthObjects(first, until);
            // The copy into the map waits for the driver to draw the tile:
            // not inside this step.
            if (next >= all) FenceDriver();
        }
        const int tiles = DepthTiles(map, tile);
        if (next >= all && !DriverDone(until)) {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        } else if (next >= all) {
            EndDepthTile(tile, map, piece.tile, depth);
            if (piece.tile == tiles * tiles - 1) EndDepthMap(piece.light, spotTextures[piece.light]);
        } else {
            // The depth drawn so far stays in the shared target for the next step.
            glDisable(GL_POLYGON_OFFSET_FILL);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        glUseProgram(0);
        sharedPixelBuffer.RestoreContext();
        return next;
    }

    case Kind::CubeDepth: {
        if (!lightOk) return all;
        swiatlo& light = lights[piece.light];
        SwitchScope windowState;
        if (!sharedPixelBuffer.MakeCurrent()) return all;
        glDisable(GL_LIGHTING);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        for (int face = 0; face < 6; ++face) {
            SetCubeFaceCameraByLookAt(face, light.position[0], light.position[1], light.position[2], light.nearPlane,
                                      light.farPlane);
            glGetDoublev(GL_MODELVIEW_MATRIX, light.viewMatrix);
            glGetDoublev(GL_PROJECTION_MATRIX, light.projectionMatrix);
            RenderCubeDepthFace(piece.light, face, sharedPixelBuffer.size, light.shadowMapSize,
                                shadowTextures[piece.light]);
        }
        glUseProgram(0);
        sharedPixelBuffer.RestoreContext();
        return all;
    }

    case Kind::CubeMaps:
        if (renderSwitches.cubeReflectionsOn && sharedPixelBuffer.MakeCurrent()) {
            DrawCubeMaps(70.0f, 100.0f);
            sharedPixelBuffer.RestoreContext();
        }
        return all;

    case Kind::Clear: {
        const std::uint32_t background = photoSettings.backgroundColour;
        glClearColor(static_cast<float>(background & 0xFF) / 255.0f,
                     static_cast<float>((background >> 8) & 0xFF) / 255.0f,
                     static_cast<float>((background >> 16) & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return all;
    }

    case Kind::BasePass: {
        // The plain lit pass, or the ambient pass under the lamps' passes,
        // in slices, each in the state the pass finds.
        if (!renderSwitches.lightsOn) return PlainPass(first, until);
        if (renderSwitches.skipBasePass) return all;
        return AmbientPass(first, until);
    }

    case Kind::LightPassesBegin:
        // Set even when no light is lit: what follows draws in it.
        LightPassesState();
        ResetTextureUnits();
        return all;

    case Kind::LightPass: {
        if (!lightOk) return all;
        LightPassesState();
        ResetTextureUnits();
        const std::size_t next = LightPass(static_cast<LightProgram>(piece.program), piece.light, first, until);
        ResetTextureUnits();
        return next;
    }

    case Kind::LightPassesEnd:
        ResetTextureUnits();
        renderSwitches.inLightPasses = 0;
        return all;

    case Kind::CubeReflections:
        RenderCubeReflections();
        return all;

    case Kind::Transparent:
        RenderTransparentObjects(94.0f, 100.0f);
        return all;

    case Kind::Mirrors: {
        // A mirror a step, a floor's picture in slices of its plain pass;
        // `first` is 0 only at the start (1 once begun).
        if (first == 0) {
            mirrorSlices_.mirror = 0;
            mirrorSlices_.first = 0;
            mirrorSlices_.pictureDrawn = false;
        }
        mirrorSlices_.on = true;
        mirrorSlices_.until = until;
        RenderTexturedReflections(94.0f, 100.0f);
        mirrorSlices_.on = false;
        if (mirrorSlices_.mirror >= mirrorCount) return all;
        if (!mirrorSlices_.pictureDrawn && mirrorSlices_.next < all) mirrorSlices_.first = mirrorSlices_.next;
        return 1;
    }
    }
    return all;
}

#include "render/PhotoScene.h"

#include <GL/gl.h>

std::unique_ptr<ObiektySceny> photoScene;

const std::deque<ObiektSceny>& PhotoSceneObjects() {
    static const std::deque<ObiektSceny> empty;
    return photoScene ? photoScene->objects : empty;
}

namespace {

void corner(const MFace& face, int i, bool backSide) {
    const PunktF& n = face.normals[i];
    if (backSide)
        glNormal3f(-n.x, -n.y, -n.z);
    else
        glNormal3f(n.x, n.y, n.z);
    glTexCoord2f(face.texCoords[i][0], face.texCoords[i][1]);
    glVertex3f(face.corners[i].x, face.corners[i].y, face.corners[i].z);
}

}  // namespace

void ObiektSceny::Draw() const {
    const GLfloat material[4] = {static_cast<GLfloat>(colour & 0xFF) / 255.0f,
                                 static_cast<GLfloat>((colour >> 8) & 0xFF) / 255.0f,
                                 static_cast<GLfloat>((colour >> 16) & 0xFF) / 255.0f, 1.0f};
    const GLfloat s = static_cast<GLfloat>(phongStrength) / 255.0f;
    const GLfloat specular[4] = {s, s, s, s};
    glMaterialfv(GL_FRONT, GL_AMBIENT, material);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 80.0f);

    // The ceiling is seen from one side only; everything else from both, the
    // back with reversed corners and negated normals.
    const bool oneSided = objectName == "SUFIT";
    for (const MFace& face : faces) {
        glBegin(GL_QUADS);
        if (!oneSided)
            for (int i = 3; i >= 0; --i) corner(face, i, true);
        for (int i = 0; i < 4; ++i) corner(face, i, false);
        glEnd();
    }
}

void ObiektSceny::BindTexture() const {
    glBindTexture(GL_TEXTURE_2D, textureId > 0 ? static_cast<GLuint>(textureId) : 0u);
}

#pragma once
// What the photo renderer needs of the GL driver, and where the answer comes
// from. The probe asks a GLFeatureSource: the current context's, or one that a
// test puts in its place (for example to report a feature missing).
//
//     if (!GLSLRenderer::IsSupported()) ...  // needs a current context
//
// The engine calls GL entry points directly (GL_GLEXT_PROTOTYPES); the probe is
// what keeps it from calling one the context does not offer.

class GLFeatureSource {
public:
    virtual ~GLFeatureSource() = default;
    // Version of the current context; 0.0 when there is none.
    virtual void version(int& major, int& minor) const = 0;
    // The extension is in the context's list (whole names only).
    virtual bool hasExtension(const char* name) const = 0;
    // A core profile: no fixed-function pipeline, which the engine draws with.
    virtual bool coreProfile() const = 0;
};

// The current context's answers.
const GLFeatureSource& ContextGLFeatures();
// The source the probe asks. nullptr puts the context's back. The source must
// outlive its use.
void SetGLFeatureSource(const GLFeatureSource* source);
const GLFeatureSource& CurrentGLFeatures();

// The features the engine uses, in the order the probe tests them: the name of
// the first one missing, or nullptr when all are there.
const char* FirstMissingPhotoFeature(const GLFeatureSource& source);

// Whether the feature of that name (as FirstMissingPhotoFeature names it) is there.
bool HasPhotoFeature(const GLFeatureSource& source, const char* feature);

// What the entry-point loader found; program-wide. False until
// GLSLRenderer::LoadExtensions has run.
bool PhotoFramebufferObjectsAvailable();
void SetPhotoFramebufferObjectsAvailable(bool available);

#version 120
// Omni light: the vector from the light (also the cube-map lookup) and the
// half vector of its highlight.
uniform vec3 LightPosition;
uniform vec3 EyePosition;

varying vec3 Normal;
varying vec4 Color;
varying vec3 halfVector;

void main()
{
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_Vertex - vec4(LightPosition, 0.0);
    vec3 v = gl_Vertex.xyz;
    halfVector = normalize(normalize(LightPosition - v) + normalize(EyePosition - v));
    Normal = gl_Normal;
    Color = gl_Color;
    gl_Position = ftransform();
#ifdef NOT_ATI
    gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
#endif
}

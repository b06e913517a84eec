#version 120
// Light tube: vectors from the surface to the tube's centre and both ends.
uniform vec3 LightPosition;
uniform vec3 LightTubeLength;

varying vec3 Normal;
varying vec4 Color;

void main()
{
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_TexCoord[1] = vec4(LightPosition, 0.0) - gl_Vertex;
    gl_TexCoord[2] = vec4(LightPosition + LightTubeLength, 0.0) - gl_Vertex;
    gl_TexCoord[3] = vec4(LightPosition - LightTubeLength, 0.0) - gl_Vertex;
    Normal = gl_Normal;
    Color = gl_Color;
    gl_Position = ftransform();
#ifdef NOT_ATI
    gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
#endif
}

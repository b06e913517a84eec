#version 120
// Sun: the shadow-map coordinate of the vertex (a parallel projection) and the
// light's direction.
uniform vec3 LightDirection;

varying vec3 Normal;
varying vec4 Color;

void main()
{
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_TextureMatrix[2] * gl_Vertex;
    gl_TexCoord[2] = vec4(LightDirection, 0.0);
    Normal = gl_Normal;
    Color = gl_Color;
    gl_Position = ftransform();
#ifdef NOT_ATI
    gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
#endif
}

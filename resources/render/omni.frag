#version 120
// Omni light: shadowed through a cube map of distances along the face axes.
uniform sampler2D u_BaseTexture;
// A grouted tile picture (a 1): framed in black, the frame's share in the
// texel's alpha; it shows rgb + grout * alpha, opaque.
uniform vec4 u_Grout;
uniform samplerCube u_CubeMap;
uniform samplerCube u_PrecalcCubeMap;
uniform float PhongStrength;
uniform float PhongSize;
uniform float u_jasnosc;
uniform vec4 u_lightColor;
uniform float param1;
uniform float param2;

varying vec3 Normal;
varying vec4 Color;
varying vec3 halfVector;

void main()
{
    vec4 base = texture2D(u_BaseTexture, gl_TexCoord[0].st);
    if (u_Grout.a > 0.5) base = vec4(min(base.rgb + u_Grout.rgb * base.a, 1.0), 1.0);
    vec4 fullColor = (base * Color + vec4(0.1, 0.1, 0.1, 0.0)) * u_lightColor;

    vec3 N = normalize(Normal);
    vec3 D = gl_TexCoord[1].xyz;

    // The cube maps hold the distance along the axis of the face D selects.
    vec3 axis = textureCube(u_PrecalcCubeMap, D).rgb;
    float depth = textureCube(u_CubeMap, D).r;
    float shadow = dot(axis, D) > depth ? 0.0 : 1.0;

    vec3 L = normalize(D);
    float d2 = dot(D, D);
    float phong = PhongStrength * 0.5 * pow(max(dot(N, normalize(halfVector)), 0.0), PhongSize);
    float lighting = -dot(N, L) * u_jasnosc * 15.0 / (d2 + 2.0);

    float alpha = lighting > 0.0 ? 1.0 : 0.0;
    fullColor *= alpha;
    lighting = max(lighting, 0.0);

    gl_FragColor = (fullColor * lighting + u_lightColor * phong) * shadow;
}

#version 120
// Light tube: lit from the nearest point of its axis, or from an end beyond
// it; shadowed as a point at its centre.
uniform sampler2D u_BaseTexture;
// A grouted tile picture (a 1): framed in black, the frame's share in the
// texel's alpha; it shows rgb + grout * alpha, opaque.
uniform vec4 u_Grout;
uniform samplerCube u_CubeMap;
uniform samplerCube u_PrecalcCubeMap;
uniform vec3 LightTubeLength;
uniform vec3 LightTubeLengthNormalized;
uniform float u_jasnosc;
uniform float u_tlumienie;
uniform vec4 u_lightColor;
uniform float param1;
uniform float param2;

varying vec3 Normal;
varying vec4 Color;

void main()
{
    vec4 base = texture2D(u_BaseTexture, gl_TexCoord[0].st);
    if (u_Grout.a > 0.5) base = vec4(min(base.rgb + u_Grout.rgb * base.a, 1.0), 1.0);
    vec4 fullColor = (base * Color + vec4(0.1, 0.1, 0.1, 0.0)) * u_lightColor;

    vec3 T1 = gl_TexCoord[1].xyz;
    vec3 T2 = gl_TexCoord[2].xyz;
    vec3 T3 = gl_TexCoord[3].xyz;
    vec3 V = LightTubeLength;
    vec3 U = LightTubeLengthNormalized;

    vec3 axis = textureCube(u_PrecalcCubeMap, -T1).rgb;
    float depth = textureCube(u_CubeMap, -T1).r;
    float shadow = -dot(axis, T1) > depth ? 0.0 : 1.0;

    float z1 = dot(T2, V) < 0.0 ? 1.0 : 0.0;
    float z2 = dot(T3, -V) < 0.0 ? 1.0 : 0.0;
    float z12 = (z1 == 0.0 && z2 == 0.0) ? 1.0 : 0.0;

    vec3 C = cross(U, T2);
    float d2 = dot(C, C) * z12 + dot(T2, T2) * z1 + dot(T3, T3) * z2;

    float dot1 = dot(Normal, normalize(T2));
    float dot2 = dot(Normal, normalize(T3));
    float dot12 = dot(Normal, normalize(cross(C, U)));

    float lighting = (dot1 * z1 + dot2 * z2 + dot12 * z12) * u_jasnosc
                   * ((u_tlumienie * 1.5 + 0.35) / (d2 + u_tlumienie) - 0.35);

    float alpha = lighting > 0.0 ? 1.0 : 0.0;
    fullColor *= alpha;
    lighting = max(lighting, 0.0);

    gl_FragColor = fullColor * lighting * shadow;
}

#version 120
// Spot light: radial mask, distance falloff, four-tap shadow and a highlight.
uniform sampler2D u_BaseTexture;
// A grouted tile picture (a 1): framed in black, the frame's share in the
// texel's alpha; it shows rgb + grout * alpha, opaque.
uniform vec4 u_Grout;
uniform sampler2D u_SpotTexture;
uniform sampler2DShadow u_ShadowMap;
uniform float PhongStrength;
uniform float PhongSize;
uniform float u_jasnosc;
uniform float u_tlumienie;
uniform vec4 u_lightColor;

varying vec3 Normal;
varying vec4 Color;
varying vec3 halfVector;
varying vec3 lightDir1;

void main()
{
    vec4 base = texture2D(u_BaseTexture, gl_TexCoord[0].st);
    if (u_Grout.a > 0.5) base = vec4(min(base.rgb + u_Grout.rgb * base.a, 1.0), 1.0);
    vec4 fullColor = (base * Color + vec4(0.1, 0.1, 0.1, 0.0)) * u_lightColor;

    vec3 N = normalize(Normal);
    vec3 s = gl_TexCoord[1].xyz / gl_TexCoord[1].w;
    float s0 = shadow2D(u_ShadowMap, s).r;

    vec3 D = gl_TexCoord[2].xyz;
    vec3 L = normalize(D);
    float d2 = dot(D, D);

    float phong = PhongStrength * 0.36 * pow(max(dot(N, normalize(halfVector)), 0.0), PhongSize);
    float spot = texture2D(u_SpotTexture, s.xy).r;
    float lighting = -spot * dot(N, L) * u_jasnosc * ((u_tlumienie * 3.5 + 1.05) / (d2 + u_tlumienie) - 0.35);

    // No diffuse light outside the light's square or behind it.
    float alpha = lighting > 0.0 ? 1.0 : 0.0;
    if (!(abs(s.x - 0.5) < 0.5 && abs(s.y - 0.5) < 0.5 && gl_TexCoord[1].z > -0.02))
        alpha = 0.0;
    fullColor *= alpha;
    lighting = max(lighting, 0.0);

    float shadow = 0.25 * s0
                 + shadow2D(u_ShadowMap, vec3(s.x + 0.6 / 256.0, s.y - 0.3 / 256.0, s.z)).r
                 + shadow2D(u_ShadowMap, vec3(s.x + 0.3 / 256.0, s.y + 0.6 / 256.0, s.z)).r
                 + shadow2D(u_ShadowMap, vec3(s.x - 0.3 / 256.0, s.y + 0.3 / 256.0, s.z)).r;

    vec4 colour = fullColor * lighting * shadow;
    if (max(dot(N, lightDir1), 0.0) > 0.0)
        colour += phong * u_lightColor * u_jasnosc;
    gl_FragColor = colour;
}

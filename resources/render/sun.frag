#version 120
// Sun: parallel light through its mask, with a four-tap shadow.
uniform sampler2D u_BaseTexture;
// A grouted tile picture (a 1): framed in black, the frame's share in the
// texel's alpha; it shows rgb + grout * alpha, opaque.
uniform vec4 u_Grout;
uniform sampler2D u_SpotTexture;
uniform sampler2DShadow u_ShadowMap;
uniform vec3 LightDirection;
uniform float u_jasnosc;
uniform float u_tlumienie;
uniform vec4 u_lightColor;

varying vec3 Normal;
varying vec4 Color;

void main()
{
    vec4 base = texture2D(u_BaseTexture, gl_TexCoord[0].st);
    if (u_Grout.a > 0.5) base = vec4(min(base.rgb + u_Grout.rgb * base.a, 1.0), 1.0);
    vec4 fullColor = (base * Color + vec4(0.1, 0.1, 0.1, 0.0)) * u_lightColor;

    vec3 s = gl_TexCoord[1].xyz;
    float s0 = shadow2D(u_ShadowMap, s).r;
    float spot = texture2D(u_SpotTexture, s.xy).r;
    float lighting = -spot * dot(Normal, LightDirection) * u_jasnosc;

    float alpha = lighting > 0.0 ? 1.0 : 0.0;
    fullColor *= alpha;
    lighting = max(lighting, 0.0);

    float shadow = 0.25 * s0
                 + shadow2D(u_ShadowMap, vec3(s.x + 0.6 / 256.0, s.y - 0.3 / 256.0, s.z)).r
                 + shadow2D(u_ShadowMap, vec3(s.x + 0.3 / 256.0, s.y + 0.6 / 256.0, s.z)).r
                 + shadow2D(u_ShadowMap, vec3(s.x - 0.3 / 256.0, s.y + 0.3 / 256.0, s.z)).r;

    gl_FragColor = fullColor * lighting * shadow;
}

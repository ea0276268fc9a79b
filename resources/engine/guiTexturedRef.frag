// guiTextured.frag with an alpha reference: cut-out overlays that need no blending or sorting.

precision mediump float;

uniform sampler2D sDiffuse;
uniform vec4 uUniformColor;
uniform float uAlpha;
uniform int uAlphaTexture;
// Fragments whose alpha is not above uAlphaRef are dropped.
uniform float uAlphaRef;

varying vec2 vTexCoord0;
varying vec4 vColor;

void main()
{
    vec4 color = vColor * uUniformColor;
    vec4 texel = texture2D(sDiffuse, vTexCoord0);
    if (uAlphaTexture != 0)
        color.a *= texel.a;
    else
        color *= texel;
    color.a *= uAlpha;
    if (color.a <= uAlphaRef)
        discard;
    gl_FragColor = color;
}

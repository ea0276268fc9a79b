// Textured screen-space overlays: texture x vertex colour x uUniformColor, alpha x uAlpha. An alpha texture
// (uAlphaTexture set, such as rendered text) gives only the alpha.

precision mediump float;

uniform sampler2D sDiffuse;
uniform vec4 uUniformColor;
uniform float uAlpha;
uniform int uAlphaTexture;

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
    gl_FragColor = color;
}

// guiColored.frag with an alpha reference: cut-out overlays that need no blending or sorting.

precision mediump float;

uniform vec4 uUniformColor;
uniform float uAlpha;
// Fragments whose alpha is not above uAlphaRef are dropped.
uniform float uAlphaRef;

varying vec4 vColor;

void main()
{
    vec4 color = vColor * uUniformColor;
    color.a *= uAlpha;
    if (color.a <= uAlphaRef)
        discard;
    gl_FragColor = color;
}

// Coloured screen-space overlays: vertex colour x uUniformColor, alpha x uAlpha.

precision mediump float;

uniform vec4 uUniformColor;
uniform float uAlpha;

varying vec4 vColor;

void main()
{
    vec4 color = vColor * uUniformColor;
    color.a *= uAlpha;
    gl_FragColor = color;
}

// Textured scene geometry: texture x vertex colour x uUniformColor. An alpha texture (uAlphaTexture set, such
// as rendered text) gives only the alpha.
precision mediump float;

uniform sampler2D sDiffuse;
uniform vec4 uUniformColor;
uniform int uAlphaTexture;

varying vec2 vTexCoord0;
varying vec4 vColor;

#ifdef QX_COLOR_MATRIX
uniform mat4 uCMatrix;
#endif
uniform float uLayerAlpha;
uniform float uAlpha;
#ifdef QX_ALPHA_TEST
// The alpha test keeps fragments whose alpha is above uAlphaRef.
uniform int uAlphaTest;
uniform float uAlphaRef;
#endif
#ifdef QX_FOG
uniform vec4 uFogColor;
varying float vFog;
#endif

#ifdef QX_LIGHTING
varying vec3 vLight;
varying vec3 vSpecular;
#endif

void main()
{
    vec4 color = vColor * uUniformColor;
    vec4 texel = texture2D(sDiffuse, vTexCoord0);
    if (uAlphaTexture != 0)
        color.a *= texel.a;
    else
        color *= texel;
#ifdef QX_LIGHTING
    color.rgb = color.rgb * vLight + vSpecular;
#endif
    color.a *= uLayerAlpha * uAlpha;
#ifdef QX_COLOR_MATRIX
    color = uCMatrix * color;
#endif
#ifdef QX_ALPHA_TEST
    if (uAlphaTest != 0 && color.a <= uAlphaRef)
        discard;
#endif
#ifdef QX_FOG
    gl_FragColor = vec4(mix(color.rgb, uFogColor.rgb, vFog), color.a);
#else
    gl_FragColor = color;
#endif
}

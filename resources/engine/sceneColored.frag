// Scene geometry with a colour per vertex.
precision mediump float;

// The alpha written is the vertex colour's times uLayerAlpha and uAlpha, then through the colour matrix where
// it is compiled in, and nothing else: the back end draws opaque vertices without blending while those keep
// alpha at 1. Keep the define only while that holds.
#define QX_ALPHA_FROM_VERTEX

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
    vec4 color = vColor;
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

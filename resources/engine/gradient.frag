// Drawables of a gradient layer, coloured by the spots around them: each spot of uSpots holds a scene
// position (x, y) and a value; the values, weighted by the inverse square distance to the fragment, give the
// coordinate in the gradient texture sGradient (0 its left edge, 1 its right). A technique for n spots
// declares uSpots[0] to uSpots[n - 1] and defines QX_SPOT_COUNT as n in its fragment preamble.
#ifdef GL_FRAGMENT_PRECISION_HIGH
// Scene coordinates need more than medium precision.
precision highp float;
#else
precision mediump float;
#endif

#ifndef QX_SPOT_COUNT
#define QX_SPOT_COUNT 1
#endif

uniform vec3 uSpots[QX_SPOT_COUNT];
uniform sampler2D sGradient;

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
varying vec2 vPosition;

void main()
{
    float weights = 0.0;
    float weighted = 0.0;
    for (int i = 0; i < QX_SPOT_COUNT; ++i) {
        vec2 offset = vPosition - uSpots[i].xy;
        // One square scene unit more keeps the weight finite on the spot itself.
        float weight = 1.0 / (dot(offset, offset) + 1.0);
        weights += weight;
        weighted += weight * uSpots[i].z;
    }
    vec4 color = texture2D(sGradient, vec2(clamp(weighted / weights, 0.0, 1.0), 0.5));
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

// Scene geometry of one colour.
precision mediump float;

uniform vec4 uUniformColor;

uniform mat4 uCMatrix;
uniform float uLayerAlpha;
uniform float uAlpha;
// The alpha test keeps fragments whose alpha is above uAlphaRef.
uniform int uAlphaTest;
uniform float uAlphaRef;
uniform vec4 uFogColor;
varying float vFog;

#ifdef QX_LIGHTING
varying vec3 vLight;
varying vec3 vSpecular;
#endif

void main()
{
    vec4 color = uUniformColor;
#ifdef QX_LIGHTING
    color.rgb = color.rgb * vLight + vSpecular;
#endif
    color.a *= uLayerAlpha * uAlpha;
    color = uCMatrix * color;
    if (uAlphaTest != 0 && color.a <= uAlphaRef)
        discard;
    gl_FragColor = vec4(mix(color.rgb, uFogColor.rgb, vFog), color.a);
}

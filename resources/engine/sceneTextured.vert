// Textured scene geometry: texture coordinate 0 through uDiffuseMatrix, the vertex colour when uHasColor is
// set (formats without colour leave aColor undefined), fog, and lighting when QX_LIGHTING is defined.
attribute vec3 aPosition;
attribute vec2 aTexCoord0;
attribute vec4 aColor;

// Fog and lighting work in eye space; without them the back end hands the one product P * V * W.
#if (defined(QX_FOG) || defined(QX_LIGHTING)) && !defined(QX_EYE_SPACE)
#define QX_EYE_SPACE
#endif
#ifdef QX_EYE_SPACE
uniform mat4 uPMatrix;
uniform mat4 uVMatrix;
uniform mat4 uWMatrix;
#else
uniform mat4 uPVWMatrix;
#endif
uniform mat4 uDiffuseMatrix;
uniform int uHasColor;

varying vec2 vTexCoord0;
varying vec4 vColor;

#ifdef QX_FOG
// Fog is linear from uFogStart to uFogEnd (eye depth, scene units), scaled by uFogDensity, which is 0 while
// fog is off. Computed per vertex: eye depths exceed the range of the fragment shader's floats.
uniform float uFogStart;
uniform float uFogEnd;
uniform float uFogDensity;
varying float vFog;

float fogAmount(float depth)
{
    if (uFogDensity <= 0.0)
        return 0.0;
    return clamp((depth - uFogStart) / max(uFogEnd - uFogStart, 1.0e-6), 0.0, 1.0) * min(uFogDensity, 1.0);
}
#endif

#ifdef QX_LIGHTING
// Per-vertex lighting in eye space. Lights are given in world coordinates; a light whose position has w 0 is
// directional (the position is the direction towards it), and a positional one with a cutoff below 180
// degrees is a spot. The lighting state's count of lights is uNumLights; with none, the colour is unlit.
#define QX_MAX_LIGHTS 6
struct QxLight
{
    vec4 position;
    vec3 direction;
    float cutoff;
    float exponent;
    float constantAttenuation;
    float linearAttenuation;
    float quadraticAttenuation;
    vec4 ambient;
    vec4 diffuse;
    vec4 specular;
    vec4 emission;
};
uniform QxLight uLight[QX_MAX_LIGHTS];
uniform int uNumLights;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialSpecular;
uniform vec4 uMaterialEmission;
uniform float uMaterialShininess;

attribute vec3 aNormal;

// What multiplies the surface colour, and what is added to it.
varying vec3 vLight;
varying vec3 vSpecular;

void light(vec3 eyePosition)
{
    vLight = vec3(1.0);
    vSpecular = vec3(0.0);
    if (uNumLights <= 0)
        return;
    vec3 normal = (uVMatrix * (uWMatrix * vec4(aNormal, 0.0))).xyz;
    float normalLength = length(normal);
    // Geometry without normals faces the eye.
    normal = normalLength > 1.0e-6 ? normal / normalLength : vec3(0.0, 0.0, 1.0);
    vec3 toEye = normalize(-eyePosition);
    vec3 lit = uMaterialEmission.rgb;
    vec3 specular = vec3(0.0);
    for (int i = 0; i < QX_MAX_LIGHTS; ++i) {
        if (i >= uNumLights)
            break;
        vec4 position = uVMatrix * uLight[i].position;
        vec3 toLight;
        float attenuation = 1.0;
        if (position.w == 0.0) {
            toLight = normalize(position.xyz);
        } else {
            vec3 offset = position.xyz / position.w - eyePosition;
            float range = length(offset);
            toLight = offset / max(range, 1.0e-6);
            attenuation = 1.0 / max(uLight[i].constantAttenuation + uLight[i].linearAttenuation * range +
                                        uLight[i].quadraticAttenuation * range * range,
                                    1.0e-6);
            if (uLight[i].cutoff < 180.0) {
                vec3 axis = normalize((uVMatrix * vec4(uLight[i].direction, 0.0)).xyz);
                float spot = dot(-toLight, axis);
                attenuation *= spot < cos(radians(uLight[i].cutoff)) ? 0.0
                                                                     : pow(max(spot, 0.0), uLight[i].exponent);
            }
        }
        float diffuse = max(dot(normal, toLight), 0.0);
        lit += attenuation * (uLight[i].ambient.rgb * uMaterialAmbient.rgb +
                              diffuse * uLight[i].diffuse.rgb * uMaterialDiffuse.rgb);
        if (diffuse > 0.0 && uMaterialShininess > 0.0) {
            float highlight = max(dot(normal, normalize(toLight + toEye)), 0.0);
            specular += attenuation * pow(highlight, uMaterialShininess) * uLight[i].specular.rgb *
                        uMaterialSpecular.rgb;
        }
    }
    vLight = lit;
    vSpecular = specular;
}
#endif

void main()
{
#ifdef QX_EYE_SPACE
    vec4 eyePosition = uVMatrix * (uWMatrix * vec4(aPosition, 1.0));
    gl_Position = uPMatrix * eyePosition;
#else
    gl_Position = uPVWMatrix * vec4(aPosition, 1.0);
#endif
    vTexCoord0 = (uDiffuseMatrix * vec4(aTexCoord0, 0.0, 1.0)).xy;
    vColor = uHasColor != 0 ? aColor : vec4(1.0);
#ifdef QX_FOG
    vFog = fogAmount(-eyePosition.z);
#endif
#ifdef QX_LIGHTING
    light(eyePosition.xyz);
#endif
}

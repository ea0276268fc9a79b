#version 450
// The scene program's vertex stage, shared by every technique but the sky. The pipeline switches its optional
// inputs on by specialisation constants from the vertex format; inputs it leaves off are never read. All seven
// inputs belong to the stage's interface whatever the constants say, so a pipeline gives each location an
// attribute (a stand-in where the vertex format has none). Fog and lighting are switched the same way, from the
// pass's states, so that a pipeline without them computes neither.

layout(constant_id = 0) const bool HAS_COLOR = false;
layout(constant_id = 1) const bool HAS_NORMAL = false;
layout(constant_id = 2) const bool HAS_TEXTURE = false;
layout(constant_id = 6) const bool HAS_FOG = false;
layout(constant_id = 7) const bool HAS_LIGHTING = false;
// Texture coordinates from the world position instead of the vertex (a ground texture repeated over the scene).
layout(constant_id = 9) const bool HAS_WORLD_TEXCOORD = false;
// The position from the one product uPVWMatrix the renderer computed in double precision, eye space being
// worked out only for fog or lighting; off, through the camera's P and V and the block's W, in eye space on
// the way.
layout(constant_id = 10) const bool HAS_PVW_MATRIX = false;
const bool HAS_EYE_SPACE = HAS_FOG || HAS_LIGHTING || !HAS_PVW_MATRIX;

// The frame slot's camera: the scene, GUI or sky camera chosen by the pass.
layout(set = 0, binding = 0, std140) uniform CameraUniforms
{
    mat4 uPMatrix;
    mat4 uVMatrix;
};

#define QX_MAX_LIGHTS 6
// A light in world coordinates: a position with w 0 is directional (the direction towards it), and a
// positional one with a cutoff below 180 degrees is a spot.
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
};

// The state set's model block of the frame slot, written by the renderer at each draw (the fragment stage
// declares the members it reads).
layout(set = 0, binding = 1, std140) uniform ModelUniforms
{
    mat4 uWMatrix;
    mat4 uDiffuseMatrix;
    vec4 uUniformColor;
    mat4 uCMatrix;
    float uLayerAlpha;
    float uAlpha;
    float uAlphaRef;
    vec4 uFogColor;
    float uFogStart;
    float uFogEnd;
    float uFogDensity;
    int uNumLights;
    vec4 uMaterialAmbient;
    vec4 uMaterialDiffuse;
    vec4 uMaterialSpecular;
    vec4 uMaterialEmission;
    float uMaterialShininess;
    QxLight uLight[QX_MAX_LIGHTS];
    // P x V x W, written only for pipelines outside eye space.
    mat4 uPVWMatrix;
};

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aTexCoord0;
// Declared for formats with several texture coordinates; only the first is used.
layout(location = 3) in vec2 aTexCoord1;
layout(location = 4) in vec2 aTexCoord2;
layout(location = 5) in vec2 aTexCoord3;
layout(location = 6) in vec4 aColor;

layout(location = 0) out vec2 outTexCoord0;
layout(location = 1) out vec4 outColor;
layout(location = 2) out vec3 outNormal;
// What multiplies the surface colour, and what is added to it; white and black without lighting.
layout(location = 3) out vec3 outLight;
layout(location = 4) out vec3 outSpecular;
// The share of the fog colour; computed per vertex, since eye depths exceed what per-fragment precision holds.
layout(location = 5) out float outFog;

// Linear from uFogStart to uFogEnd (eye depth, scene units), scaled by the density.
float fogAmount(float depth)
{
    if (uFogDensity <= 0.0)
        return 0.0;
    return clamp((depth - uFogStart) / max(uFogEnd - uFogStart, 1.0e-6), 0.0, 1.0) * min(uFogDensity, 1.0);
}

// Per-vertex lighting in eye space; geometry without normals faces the eye.
void light(vec3 eyePosition)
{
    if (uNumLights <= 0)
        return;
    vec3 normal = vec3(0.0);
    if (HAS_NORMAL)
        normal = (uVMatrix * (uWMatrix * vec4(aNormal, 0.0))).xyz;
    float normalLength = length(normal);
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
    outLight = lit;
    outSpecular = specular;
}

void main()
{
    outColor = HAS_COLOR ? aColor : vec4(1.0);
    // World-space normal for a stage that lights; zero otherwise (the fragment stage does not read it).
    outNormal = vec3(0.0);
    if (HAS_NORMAL && HAS_EYE_SPACE)
        outNormal = normalize((uWMatrix * vec4(aNormal, 0.0)).xyz);
    outTexCoord0 = vec2(0.0);
    vec4 worldPosition = vec4(0.0);
    if (HAS_EYE_SPACE || (HAS_TEXTURE && HAS_WORLD_TEXCOORD))
        worldPosition = uWMatrix * vec4(aPosition, 1.0);
    if (HAS_TEXTURE)
        outTexCoord0 = (uDiffuseMatrix * (HAS_WORLD_TEXCOORD ? worldPosition : vec4(aTexCoord0, 0.0, 1.0))).xy;
    outFog = 0.0;
    outLight = vec3(1.0);
    outSpecular = vec3(0.0);
    vec4 eyePosition = vec4(0.0);
    if (HAS_EYE_SPACE)
        eyePosition = uVMatrix * worldPosition;
    gl_Position = HAS_PVW_MATRIX ? uPVWMatrix * vec4(aPosition, 1.0) : uPMatrix * eyePosition;
    if (HAS_FOG)
        outFog = fogAmount(-eyePosition.z);
    if (HAS_LIGHTING)
        light(eyePosition.xyz);
    // Point lists take their size from the vertex stage; points are one pixel, as in the other back end.
    gl_PointSize = 1.0;
}

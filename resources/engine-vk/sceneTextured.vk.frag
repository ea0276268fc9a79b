#version 450
// The scene program's fragment stage: vertex colour x uniform colour x texture, lit, the alpha scaled by the
// layer's and the object's alpha, then the colour matrix, the alpha test and the fog. Each step is switched on
// by a specialisation constant from the pipeline; a factor left off counts as 1, a step left off is skipped.

layout(constant_id = 0) const bool HAS_COLOR = false;
layout(constant_id = 1) const bool HAS_NORMAL = false;
layout(constant_id = 2) const bool HAS_TEXTURE = false;
layout(constant_id = 3) const bool HAS_COLOR_UNIFORM = false;
// The texture's red channel is the alpha (rendered text), its colour is not used.
layout(constant_id = 4) const bool HAS_ALPHA_TEXTURE = false;
layout(constant_id = 5) const bool HAS_COLOR_MATRIX = false;
layout(constant_id = 6) const bool HAS_FOG = false;
layout(constant_id = 7) const bool HAS_LIGHTING = false;
// Keeps the fragments whose alpha is above uAlphaRef.
layout(constant_id = 8) const bool HAS_ALPHA_TEST = false;

// The leading members of the state set's model block of the frame slot (the vertex stage declares all of it).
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
};

// Part of the stage's interface even when HAS_TEXTURE is off: a pipeline layout always declares binding 2.
layout(set = 0, binding = 2) uniform sampler2D sDiffuse;

layout(location = 0) in vec2 inTexCoord0;
layout(location = 1) in vec4 inColor;
// Passed on by the vertex stage; lighting is per vertex and does not read it.
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec3 inLight;
layout(location = 4) in vec3 inSpecular;
layout(location = 5) in float inFog;

layout(location = 0) out vec4 outColor;

void main()
{
    vec4 color = vec4(1.0);
    if (HAS_COLOR)
        color *= inColor;
    if (HAS_COLOR_UNIFORM)
        color *= uUniformColor;
    if (HAS_TEXTURE) {
        vec4 texel = texture(sDiffuse, inTexCoord0);
        if (HAS_ALPHA_TEXTURE)
            color.a *= texel.r;
        else
            color *= texel;
    }
    if (HAS_LIGHTING)
        color.rgb = color.rgb * inLight + inSpecular;
    color.a *= uLayerAlpha * uAlpha;
    if (HAS_COLOR_MATRIX)
        color = uCMatrix * color;
    if (HAS_ALPHA_TEST && color.a <= uAlphaRef)
        discard;
    if (HAS_FOG)
        color.rgb = mix(color.rgb, uFogColor.rgb, inFog);
    outColor = color;
}

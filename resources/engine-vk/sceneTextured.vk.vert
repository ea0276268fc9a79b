#version 450
// The scene program's vertex stage, shared by every technique but the sky. The pipeline switches its optional
// inputs on by specialisation constants from the vertex format; inputs it leaves off are never read. All seven
// inputs belong to the stage's interface whatever the constants say, so a pipeline gives each location an
// attribute (a stand-in where the vertex format has none).

layout(constant_id = 0) const bool HAS_COLOR = false;
layout(constant_id = 1) const bool HAS_NORMAL = false;
layout(constant_id = 2) const bool HAS_TEXTURE = false;

// The frame slot's camera: the scene, GUI or sky camera chosen by the pass.
layout(set = 0, binding = 0, std140) uniform CameraUniforms
{
    mat4 uPMatrix;
    mat4 uVMatrix;
};

// The leading members of the state set's 216-byte model block (the fragment stage declares all of it).
layout(set = 0, binding = 1, std140) uniform ModelUniforms
{
    mat4 uWMatrix;
    mat4 uDiffuseMatrix;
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

void main()
{
    outColor = HAS_COLOR ? aColor : vec4(1.0);
    // World-space normal; zero when the format has none.
    outNormal = vec3(0.0);
    if (HAS_NORMAL)
        outNormal = normalize((uWMatrix * vec4(aNormal, 0.0)).xyz);
    outTexCoord0 = vec2(0.0);
    if (HAS_TEXTURE)
        outTexCoord0 = (uDiffuseMatrix * vec4(aTexCoord0, 0.0, 1.0)).xy;
    gl_Position = uPMatrix * uVMatrix * uWMatrix * vec4(aPosition, 1.0);
    // Point lists take their size from the vertex stage; points are one pixel, as in the other back end.
    gl_PointSize = 1.0;
}

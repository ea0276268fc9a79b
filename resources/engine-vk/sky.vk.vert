#version 450
// The sky box: a unit cube around the eye, drawn with the sky camera (rotation only, near and far planes that
// hold the cube). The scene's z axis is up; cube maps have y up.

layout(set = 0, binding = 0, std140) uniform Uniforms
{
    mat4 uPMatrix;
    mat4 uVMatrix;
};

// The model block every state set has; the sky ignores its world matrix.
layout(set = 0, binding = 1, std140) uniform ModelUniforms
{
    mat4 uWMatrix;
};

layout(location = 0) in vec3 inPosition;

layout(location = 0) out vec3 outTexCoord0;

void main()
{
    outTexCoord0 = vec3(inPosition.x, -inPosition.z, inPosition.y);
    gl_Position = uPMatrix * uVMatrix * vec4(inPosition, 1.0);
    // Point lists take their size from the vertex stage.
    gl_PointSize = 1.0;
}

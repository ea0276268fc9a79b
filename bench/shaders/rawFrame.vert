#version 450
// The raw Vulkan frame benchmark's vertex stage: world-space positions through one projection-view matrix
// (Vulkan's clip space already), the vertex colour passed on.

layout(push_constant) uniform Camera
{
    mat4 uProjectionView;
};

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;

layout(location = 0) out vec4 outColor;

void main()
{
    outColor = aColor;
    gl_Position = uProjectionView * vec4(aPosition, 1.0);
}

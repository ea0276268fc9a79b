#version 450
// The sky box: the cube texture in the direction of the fragment.

layout(set = 0, binding = 2) uniform samplerCube sDiffuseCube;

layout(location = 0) in vec3 inTexCoord;

layout(location = 0) out vec4 outColor;

void main()
{
    outColor = texture(sDiffuseCube, inTexCoord);
}

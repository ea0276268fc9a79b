// Textured screen-space overlays (text, images, logo, graphs): positions in normalised device coordinates
// unless the pass's matrices say otherwise; texture coordinate 0 through uDiffuseMatrix; the vertex colour when
// uHasColor is set (formats without colour leave aColor undefined).
attribute vec3 aPosition;
attribute vec2 aTexCoord0;
attribute vec4 aColor;

uniform mat4 uPMatrix;
uniform mat4 uVMatrix;
uniform mat4 uWMatrix;
uniform mat4 uDiffuseMatrix;
uniform int uHasColor;

varying vec2 vTexCoord0;
varying vec4 vColor;

void main()
{
    gl_Position = uPMatrix * (uVMatrix * (uWMatrix * vec4(aPosition, 1.0)));
    vTexCoord0 = (uDiffuseMatrix * vec4(aTexCoord0, 0.0, 1.0)).xy;
    vColor = uHasColor != 0 ? aColor : vec4(1.0);
}

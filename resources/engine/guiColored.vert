// Coloured screen-space overlays: positions in normalised device coordinates unless the pass's matrices
// say otherwise, a colour per vertex.
attribute vec3 aPosition;
attribute vec4 aColor;

uniform mat4 uPMatrix;
uniform mat4 uVMatrix;
uniform mat4 uWMatrix;

varying vec4 vColor;

void main()
{
    gl_Position = uPMatrix * (uVMatrix * (uWMatrix * vec4(aPosition, 1.0)));
    vColor = aColor;
}

// The sky box: a unit cube around the eye. uVMatrix is the camera's rotation only and uPMatrix a projection
// whose near and far planes hold the cube. The scene's z axis is up; cube maps have y up.
attribute vec3 aPosition;

uniform mat4 uPMatrix;
uniform mat4 uVMatrix;

varying vec3 vDirection;

void main()
{
    vDirection = vec3(aPosition.x, -aPosition.z, aPosition.y);
    gl_Position = uPMatrix * (uVMatrix * vec4(aPosition, 1.0));
}

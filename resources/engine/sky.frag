// The sky box: the cube texture in the direction of the fragment.
precision mediump float;

uniform samplerCube sDiffuseCube;

varying vec3 vDirection;

void main()
{
    gl_FragColor = textureCube(sDiffuseCube, vDirection);
}

#version 300 es
// Plain fills of the 2D layers (the sky, the floor, whole-screen and square-cornered fills):
// colour per corner, nothing worked out per pixel.
precision highp float;

layout(location = 0) in vec2 aPosition;  // screen pixels
layout(location = 4) in vec4 aColor;

uniform vec2 uScreen;

out vec4 vColor;

void main() {
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}

#version 300 es
// Plain fills of the 2D layers (the sky, the floor, whole-screen and square-cornered fills):
// colour per corner, nothing worked out per pixel.
precision highp float;

layout(location = 0) in vec2 aPosition;  // screen pixels
layout(location = 4) in vec4 aColor;

uniform vec2 uScreen;
uniform float uFlipY;  // 1: row 0 is the top (a picture of its own); -1: a surface

out vec4 vColor;

void main() {
    vColor = aColor;
    vec2 ndc = aPosition / uScreen * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, ndc.y * uFlipY, 0.0, 1.0);
}

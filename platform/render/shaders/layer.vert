#version 300 es
// The 2D layers: rounded rectangles, borders, lines, images and glyphs, each a quad in screen
// pixels whose shape is worked out per pixel in the step's own units.
precision highp float;

// Each kind of quad is a program of its own, made with KIND defined; without it the kind comes
// from the quad.
#ifndef KIND
#define KIND -1
#endif

layout(location = 0) in vec2 aPosition;  // screen pixels
layout(location = 1) in vec2 aLocal;     // the step's own units, or texture coordinates
layout(location = 2) in vec4 aShape;     // rectangle: centre and half size; line: its two ends
layout(location = 3) in vec4 aStyle;     // x: corner radius or half the line width; y: border; z: kind
layout(location = 4) in vec4 aColor;

uniform vec2 uScreen;
uniform float uFlipY;  // 1: row 0 is the top (a picture of its own); -1: a surface

out vec2 vLocal;
// A quad's shape and style are the same at its four corners, and so is its colour but for a
// fill's gradient: nothing to interpolate.
flat out vec4 vShape;
flat out vec4 vStyle;
#if KIND <= 0
out vec4 vColor;
#else
flat out vec4 vColor;
#endif

void main() {
    vLocal = aLocal;
    vShape = aShape;
    vStyle = aStyle;
    vColor = aColor;
    // In a picture of its own row 0 is the top, so it reads back top row first.
    vec2 ndc = aPosition / uScreen * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, ndc.y * uFlipY, 0.0, 1.0);
}

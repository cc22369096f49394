#version 300 es
precision mediump float;

flat in vec4 vColor;
out vec4 fragColor;

void main() { fragColor = vec4(vColor.rgb * vColor.a, vColor.a); }

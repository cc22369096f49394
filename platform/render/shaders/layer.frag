#version 300 es
precision highp float;

// Each kind of quad is a program of its own, made with KIND defined; without it the kind comes
// from the quad.
#ifndef KIND
#define KIND -1
#endif

in vec2 vLocal;
// A quad's shape and style are the same at its four corners, and so is its colour but for a
// fill's gradient: nothing to interpolate.
flat in vec4 vShape;
flat in vec4 vStyle;
#if KIND <= 0
in vec4 vColor;
#else
flat in vec4 vColor;
#endif

uniform sampler2D uTexture;
out vec4 fragColor;

// So that a pixel pays for its own shading only.
const int kKind = KIND;

float roundedBox(vec2 p, vec2 extent, float radius) {
    vec2 q = abs(p) - extent + radius;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}

// Coverage of the inside of a distance field, smoothed over one pixel.
float cover(float d) { return clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0); }

void main() {
    int kind = kKind >= 0 ? kKind : int(vStyle.z + 0.5);
    if (kind == 2) {  // image, premultiplied
        fragColor = texture(uTexture, vLocal) * vColor.a;
        return;
    }
    float coverage = 1.0;
    if (kind == 0 || kind == 1) {  // filled rounded rectangle, or its border
        float radius = clamp(vStyle.x, 0.0, min(vShape.z, vShape.w));
        float d = roundedBox(vLocal - vShape.xy, vShape.zw, radius);
        coverage = cover(d);
        if (kind == 1) coverage *= 1.0 - cover(d + vStyle.y);
    } else if (kind == 3) {  // glyph from the distance-field atlas
        float d = 0.5 - texture(uTexture, vLocal).r;
        coverage = cover(d);
    } else if (kind == 4) {  // line with round ends
        vec2 pa = vLocal - vShape.xy;
        vec2 ba = vShape.zw - vShape.xy;
        float h = clamp(dot(pa, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
        coverage = cover(length(pa - ba * h) - vStyle.x);
    }
    float a = vColor.a * coverage;
    fragColor = vec4(vColor.rgb * a, a);
}

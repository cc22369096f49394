#version 300 es
// The 3D view's solids: one unit mesh per kind, drawn once per solid, lit per face.
precision highp float;

layout(location = 0) in vec3 aPosition;  // on the unit solid
layout(location = 1) in vec3 aNormal;    // the face's, on the unit solid
layout(location = 2) in vec4 aCentre;    // the face's centre; w: which half of a capsule (-1, 0, 1)
layout(location = 3) in float aHalf;     // this corner's half of a capsule (-1 or 1)
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aScale;  // xyz: the unit solid's scale; w: half a capsule's straight part
layout(location = 9) in vec4 aColor;
layout(location = 10) in vec3 aNormal0;  // the model's normal matrix, by columns
layout(location = 11) in vec3 aNormal1;
layout(location = 12) in vec3 aNormal2;

uniform mat4 uViewProjection;
uniform vec3 uCamera;
uniform vec3 uKeyLight;
uniform vec3 uFillLight;
uniform vec3 uLight;  // ambient, key and fill strengths

flat out vec4 vColor;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec3 lift = vec3(0.0, aScale.w, 0.0);
    vec4 world = model * vec4(aPosition * aScale.xyz + lift * aHalf, 1.0);
    vec3 centre = (model * vec4(aCentre.xyz * aScale.xyz + lift * aCentre.w, 1.0)).xyz;
    vec3 scale = max(abs(aScale.xyz), vec3(1e-6)) * sign(aScale.xyz + vec3(1e-12));
    vec3 normal = mat3(aNormal0, aNormal1, aNormal2) * (aNormal / scale);
    float len = length(normal);
    // Faces turned away from the camera are dropped whole, as the cairo backend drops them.
    if (len < 1e-12 || dot(normal, uCamera - centre) <= 0.0) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        vColor = vec4(0.0);
        return;
    }
    normal /= len;
    float light = min(1.0, uLight.x + uLight.y * max(0.0, dot(normal, uKeyLight)) +
                               uLight.z * max(0.0, dot(normal, uFillLight)));
    vColor = vec4(aColor.rgb * light, aColor.a);
    gl_Position = uViewProjection * world;
}

#version 440
// An elliptical shade: the colour out to `innerStop` of the radii, fading
// linearly to nothing at `outerStop`. Distances are in item points, so the
// ellipse keeps its shape whatever the item's size.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 color;
    vec2 itemSize;
    vec2 centre;
    vec2 radii;
    float innerStop;
    float outerStop;
};

void main()
{
    float t = length((qt_TexCoord0 * itemSize - centre) / max(radii, vec2(1.0 / 16384.0)));
    float fade = clamp((t - innerStop) / max(outerStop - innerStop, 1.0 / 16384.0), 0.0, 1.0);
    fragColor = color * (1.0 - fade) * qt_Opacity;
}

#version 440
// A picture kept where the mask is opaque: each pixel scaled by the mask's alpha
// (inverted: kept where the mask is clear).
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float invert;
};
layout(binding = 1) uniform sampler2D source;
layout(binding = 2) uniform sampler2D mask;

void main()
{
    float cover = texture(mask, qt_TexCoord0).a;
    fragColor = texture(source, qt_TexCoord0) * mix(cover, 1.0 - cover, invert) * qt_Opacity;
}

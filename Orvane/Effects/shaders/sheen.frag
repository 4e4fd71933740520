#version 440
// A band across the picture, from `bandStart` to `bandEnd` (fractions of its width):
// `edgeColor` outside it and at its ends, `bandColor` in its middle, linearly between,
// drawn through the picture's alpha. The colours arrive premultiplied.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 edgeColor;
    vec4 bandColor;
    float bandStart;
    float bandEnd;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    float t = clamp((qt_TexCoord0.x - bandStart) / max(bandEnd - bandStart, 1e-6), 0.0, 1.0);
    float weight = 1.0 - abs(2.0 * t - 1.0);
    fragColor = mix(edgeColor, bandColor, weight) * texture(source, qt_TexCoord0).a * qt_Opacity;
}

#version 440
// The soft shadow of a picture: its coverage blurred by a small Gaussian whose
// spread is a uniform, so one compiled program draws every radius.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texel;      // one point, in texture coordinates
    float deviation; // of the Gaussian, in points
    vec4 color;      // premultiplied
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    float sum = 0.0;
    float total = 0.0;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            float w = exp(-0.5 * float(i * i + j * j));
            sum += w * texture(source, qt_TexCoord0 + vec2(float(i), float(j)) * deviation * texel).a;
            total += w;
        }
    }
    fragColor = color * (sum / total) * qt_Opacity;
}

#version 440
// One direction of a blur whose radius varies per pixel: the mask's alpha scales
// the maximum radius. Run once across and once down.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 texelStep;   // one source pixel along this pass, in texture coordinates
    float radius;     // the blur radius where the mask is opaque, in pixels
};
layout(binding = 1) uniform sampler2D source;
layout(binding = 2) uniform sampler2D mask;

void main()
{
    float r = radius * texture(mask, qt_TexCoord0).a;
    if (r < 0.25) {
        fragColor = texture(source, qt_TexCoord0) * qt_Opacity;
        return;
    }
    // Gaussian with deviation r / 2, sampled over ±3 deviations.
    float sigma = max(r * 0.5, 0.5);
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -12; i <= 12; ++i) {
        float x = float(i) / 12.0 * 3.0 * sigma;
        float w = exp(-0.5 * (x * x) / (sigma * sigma));
        sum += texture(source, qt_TexCoord0 + texelStep * x) * w;
        total += w;
    }
    fragColor = sum / total * qt_Opacity;
}

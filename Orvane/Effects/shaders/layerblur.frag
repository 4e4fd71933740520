#version 440
// A Gaussian blur in one pass over a mipmapped layer: a 7 x 7 grid of taps two
// thirds of a deviation apart, each read from the mip level whose pixels are
// about half that size, so the taps together cover the kernel without gaps.
// The picture sits `pad` inside the effect's rectangle; around it the layer
// reads as transparent, so the blur spreads past the item's edges.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float sigma;        // the deviation, in points
    vec2 itemSize;      // the layer's picture, in points
    vec2 pad;           // the margin around it, in points
    float pixelRatio;   // device pixels per point
};
layout(binding = 1) uniform sampler2D source;

// A tap covering `size` points about `point`: the picture clamped to its edge,
// weighted by how much of the tap lies on the picture, so a tap leaving the
// edge fades out smoothly instead of in steps.
vec4 sampleAt(vec2 point, float lod, float size)
{
    vec2 low = clamp((point + 0.5 * size) / size, 0.0, 1.0);
    vec2 high = clamp((itemSize - point + 0.5 * size) / size, 0.0, 1.0);
    vec2 cover = low * high;
    return textureLod(source, clamp(point, vec2(0.0), itemSize) / itemSize, lod) * cover.x * cover.y;
}

void main()
{
    vec2 point = qt_TexCoord0 * (itemSize + 2.0 * pad) - pad;
    if (sigma * pixelRatio < 0.25) {
        vec2 inside = step(vec2(0.0), point) * step(point, itemSize);
        fragColor = textureLod(source, point / itemSize, 0.0) * inside.x * inside.y * qt_Opacity;
        return;
    }
    float spacing = sigma * 2.0 / 3.0;
    float lod = max(0.0, log2(spacing * pixelRatio) - 1.0);
    // Every tap reads within three deviations of the clamped point. One read of the
    // mip level whose pixels span twice that covers it all: where it is clear, so is
    // every tap, and the pixel skips the grid (most of a layer whose content is small).
    vec2 centre = clamp(point, vec2(0.0), itemSize);
    float coarse = ceil(log2(6.0 * sigma * pixelRatio));
    int last = textureLod(source, centre / itemSize, coarse).a > 0.0 ? 3 : -4;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int y = -3; y <= last; ++y) {
        for (int x = -3; x <= 3; ++x) {
            vec2 offset = vec2(float(x), float(y)) * spacing;
            float w = exp(-0.5 * dot(offset, offset) / (sigma * sigma));
            sum += sampleAt(point + offset, lod, spacing) * w;
            total += w;
        }
    }
    fragColor = total > 0.0 ? sum / total * qt_Opacity : vec4(0.0);
}

#version 440
// A Gaussian blur in one pass: a 7 x 7 grid of taps two thirds of a deviation
// apart, each read from the level of the picture's pyramid whose pixels are about
// half that size (blending the two nearest levels), so the taps together cover the
// kernel without gaps. Level 0 is the layer itself; the halved levels sit side by
// side in the pyramid's texture (layerpyramid.frag).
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
    vec2 sourcePixels;  // the layer's picture, in pixels
    vec2 atlasPixels;   // the pyramid's texture, in pixels
    float levels;       // the deepest level the pyramid holds
};
layout(binding = 1) uniform sampler2D source;
layout(binding = 2) uniform sampler2D pyramid;

// Where level k starts in the pyramid, and its size, in pixels.
vec4 levelRect(float k)
{
    float left = 0.0;
    for (int j = 1; j < 8; ++j) {
        if (float(j) >= k) break;
        left += ceil(sourcePixels.x / exp2(float(j)));
    }
    return vec4(left, 0.0, ceil(sourcePixels / exp2(k)));
}

// The picture at `at` (0 to 1 across it) in the level `rect` describes (level 0
// when its size is zero), kept within that level's own pixels.
vec4 readLevel(vec4 rect, float scale, vec2 at)
{
    if (rect.z <= 0.0) return texture(source, at);
    vec2 texel = clamp(at * sourcePixels / scale, vec2(0.5), rect.zw - 0.5);
    return texture(pyramid, (rect.xy + texel) / atlasPixels);
}

// A tap covering `size` points about `point`: the picture clamped to its edge,
// weighted by how much of the tap lies on the picture, so a tap leaving the
// edge fades out smoothly instead of in steps. `fine` and `coarse` are the two
// levels read, blended by `blend`.
vec4 sampleAt(vec2 point, float size, vec4 fine, float fineScale, vec4 coarse, float coarseScale, float blend)
{
    vec2 low = clamp((point + 0.5 * size) / size, 0.0, 1.0);
    vec2 high = clamp((itemSize - point + 0.5 * size) / size, 0.0, 1.0);
    vec2 cover = low * high;
    vec2 at = clamp(point, vec2(0.0), itemSize) / itemSize;
    vec4 colour = mix(readLevel(fine, fineScale, at), readLevel(coarse, coarseScale, at), blend);
    return colour * cover.x * cover.y;
}

void main()
{
    vec2 point = qt_TexCoord0 * (itemSize + 2.0 * pad) - pad;
    if (sigma * pixelRatio < 0.25) {
        vec2 inside = step(vec2(0.0), point) * step(point, itemSize);
        fragColor = texture(source, point / itemSize) * inside.x * inside.y * qt_Opacity;
        return;
    }
    float spacing = sigma * 2.0 / 3.0;
    float lod = min(max(0.0, log2(spacing * pixelRatio) - 1.0), levels - 1.0);
    float fineLevel = floor(lod);
    vec4 fine = fineLevel > 0.0 ? levelRect(fineLevel) : vec4(0.0);
    vec4 coarse = levelRect(fineLevel + 1.0);
    // Every tap reads within three and a third deviations of the clamped point. One
    // bilinear read of a level whose pixels span twice that covers it all: where it
    // is clear, so is every tap, and the pixel skips the grid (most of a layer whose
    // content is small). Past the pyramid's deepest level every pixel takes the grid.
    vec2 centre = clamp(point, vec2(0.0), itemSize);
    float reach = max(1.0, ceil(log2(7.0 * sigma * pixelRatio)));
    int last = 3;
    if (reach <= levels && readLevel(levelRect(reach), exp2(reach), centre / itemSize).a <= 0.0)
        last = -4;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int y = -3; y <= last; ++y) {
        for (int x = -3; x <= 3; ++x) {
            vec2 offset = vec2(float(x), float(y)) * spacing;
            float w = exp(-0.5 * dot(offset, offset) / (sigma * sigma));
            sum += sampleAt(point + offset, spacing, fine, exp2(fineLevel), coarse, exp2(fineLevel + 1.0), lod - fineLevel) * w;
            total += w;
        }
    }
    fragColor = total > 0.0 ? sum / total * qt_Opacity : vec4(0.0);
}

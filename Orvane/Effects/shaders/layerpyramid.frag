#version 440
// Halved copies of a picture for the layer blur, drawn in one pass side by side
// in one texture: level 1 (half size) at the left, then level 2, 3... each to the
// right of the one before, all from the top. A level-k texel is the average of
// its 2^k x 2^k block of the picture, gathered with bilinear reads at the corners
// between texels (four texels a read). The renderer's own mipmap generation is
// not used: the software rasteriser builds that path's program anew in every
// process, which stalls the first blurred frame by a tenth of a second or more.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 sourcePixels;  // the picture's size, in pixels
    vec2 atlasPixels;   // this texture's size, in pixels
    float levels;       // the deepest level drawn
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 texel = qt_TexCoord0 * atlasPixels;
    float left = 0.0;
    for (int k = 1; k <= 8; ++k) {
        float scale = exp2(float(k));
        vec2 size = ceil(sourcePixels / scale);
        if (float(k) > levels || texel.x < left) break;
        if (texel.x < left + size.x) {
            if (texel.y >= size.y) break;
            // The block this texel stands for, in the picture's pixels.
            vec2 origin = floor(vec2(texel.x - left, texel.y)) * scale;
            int reads = int(scale) / 2;
            vec4 sum = vec4(0.0);
            for (int y = 0; y < reads; ++y) {
                for (int x = 0; x < reads; ++x)
                    sum += texture(source, (origin + vec2(float(2 * x + 1), float(2 * y + 1))) / sourcePixels);
            }
            fragColor = sum / float(reads * reads);
            return;
        }
        left += size.x;
    }
    fragColor = vec4(0.0);
}

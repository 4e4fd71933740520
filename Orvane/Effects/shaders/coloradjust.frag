#version 440
// A picture's colours adjusted in one pass: brightness and contrast first, then
// a shift of hue, saturation and lightness, then a mix toward grey. The
// picture is premultiplied: each pixel's colour is taken apart from its alpha
// before any of this and put back after, so edges keep their cover. An opaque
// picture whose edges a blur faded (the blur spreading over nothing beyond them)
// is made whole again with `opaque`: its colour there is the mean of the picture
// alone, as if the edge pixels went on outward.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float brightness;   // -1 .. 1, added to each channel
    float contrast;     // -1 .. 1: linear toward grey below 0, ever steeper above
    float hue;          // -1 .. 1, a whole turn either way
    float saturation;   // -1 .. 1, scales the HSL saturation by 1 + saturation
    float lightness;    // -1 .. 1, toward black below 0, toward white above
    float desaturation; // 0 .. 1, toward the average of the channels
    float opaque;       // 1: whatever shows is drawn opaque
};
layout(binding = 1) uniform sampler2D source;

vec3 toHsl(vec3 c)
{
    float high = max(c.r, max(c.g, c.b));
    float low = min(c.r, min(c.g, c.b));
    float l = 0.5 * (high + low);
    float chroma = high - low;
    if (chroma < 1e-5) return vec3(0.0, 0.0, l);
    float s = chroma / (1.0 - abs(2.0 * l - 1.0));
    float h;
    if (high == c.r) h = mod((c.g - c.b) / chroma, 6.0);
    else if (high == c.g) h = (c.b - c.r) / chroma + 2.0;
    else h = (c.r - c.g) / chroma + 4.0;
    return vec3(h / 6.0, s, l);
}

vec3 fromHsl(vec3 hsl)
{
    // Each channel rises and falls with its place on the hue circle (in twelfths).
    vec3 k = mod(vec3(0.0, 8.0, 4.0) + hsl.x * 12.0, 12.0);
    float reach = hsl.y * min(hsl.z, 1.0 - hsl.z);
    return hsl.z - reach * max(vec3(-1.0), min(min(k - 3.0, 9.0 - k), vec3(1.0)));
}

void main()
{
    vec4 p = texture(source, qt_TexCoord0);
    if (p.a <= 0.0) {
        fragColor = vec4(0.0);
        return;
    }
    vec3 c = p.rgb / p.a;

    c = clamp(c + brightness, 0.0, 1.0);
    float gain = contrast < 0.0 ? 1.0 + contrast : 1.0 / max(1e-3, 1.0 - contrast);
    c = clamp((c - 0.5) * gain + 0.5, 0.0, 1.0);

    if (hue != 0.0 || saturation != 0.0 || lightness != 0.0) {
        vec3 hsl = toHsl(c);
        hsl.x = fract(hsl.x + hue);
        hsl.y = clamp(hsl.y * (1.0 + saturation), 0.0, 1.0);
        hsl.z = lightness < 0.0 ? hsl.z * (1.0 + lightness) : mix(hsl.z, 1.0, lightness);
        c = clamp(fromHsl(hsl), 0.0, 1.0);
    }

    c = mix(c, vec3((c.r + c.g + c.b) / 3.0), desaturation);

    float a = mix(p.a, 1.0, opaque);
    fragColor = vec4(c * a, a) * qt_Opacity;
}

#version 440
// The treated artwork seen through a mask, in one pass over the artwork's own
// texture (scaled to about one and a half pixels a blur step): a Gaussian blur,
// the lighten and dim washes, the colour saturation, then the mask's alpha. During a change of artwork the
// previous one is mixed in.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 currentMap;    // item coordinates (0...1) to the artwork's: xy scale, zw offset
    vec4 previousMap;
    vec2 currentStep;   // one blur step in each artwork's coordinates
    vec2 previousStep;
    float fade;         // 1: the current artwork alone
    float hasPrevious;  // 0: the current artwork fades in from nothing
    float saturation;
    float lighten;
    float dim;
};
layout(binding = 1) uniform sampler2D current;
layout(binding = 2) uniform sampler2D previous;
layout(binding = 3) uniform sampler2D mask;

const int reach = 3;          // taps on each side of the centre
const float sigmaSteps = 1.6; // the Gaussian's deviation, in steps

vec4 blurred(sampler2D art, vec2 at, vec2 step)
{
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int j = -reach; j <= reach; ++j) {
        for (int i = -reach; i <= reach; ++i) {
            float w = exp(-float(i * i + j * j) / (2.0 * sigmaSteps * sigmaSteps));
            sum += w * texture(art, at + vec2(float(i), float(j)) * step);
            total += w;
        }
    }
    return sum / total;
}

void main()
{
    float shape = texture(mask, qt_TexCoord0).a;
    vec4 c = blurred(current, qt_TexCoord0 * currentMap.xy + currentMap.zw, currentStep);
    if (fade < 1.0) {
        vec4 before = hasPrevious > 0.5
            ? blurred(previous, qt_TexCoord0 * previousMap.xy + previousMap.zw, previousStep) : vec4(0.0);
        c = mix(before, c, fade);
    }
    // The white wash, then the black one over it (premultiplied).
    c = c * (1.0 - lighten) + vec4(lighten);
    c = vec4(c.rgb * (1.0 - dim), c.a * (1.0 - dim) + dim);
    float l = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    vec3 rgb = clamp(mix(vec3(l), c.rgb, saturation), vec3(0.0), vec3(c.a));
    fragColor = vec4(rgb, c.a) * shape * qt_Opacity;
}

#version 440
// A layer's picture kept inside a shape: scaled by the mask's alpha where it
// clips, and saturated about each pixel's luminance (1 keeps the colour).
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float saturation;
    float masked;   // 1 clips to the mask, 0 shows the whole picture
};
layout(binding = 1) uniform sampler2D source;
layout(binding = 2) uniform sampler2D mask;

void main()
{
    vec4 c = texture(source, qt_TexCoord0);
    float l = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    vec3 rgb = clamp(mix(vec3(l), c.rgb, saturation), vec3(0.0), vec3(c.a));
    float coverage = mix(1.0, texture(mask, qt_TexCoord0).a, masked);
    fragColor = vec4(rgb, c.a) * coverage * qt_Opacity;
}

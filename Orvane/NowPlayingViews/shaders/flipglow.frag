#version 440
// The flip's flash: a brightness shift added to every covered pixel and a sheen
// that adds a faint copy of the picture onto itself (plus-lighter).
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float brightness;
    float sheen;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 c = texture(source, qt_TexCoord0);
    vec3 rgb = min(c.rgb * (1.0 + sheen) + vec3(brightness * c.a), vec3(c.a));
    fragColor = vec4(rgb, c.a) * qt_Opacity;
}

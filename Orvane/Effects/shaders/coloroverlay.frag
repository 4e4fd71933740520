#version 440
// A picture's shape filled with one colour: the colour, by its own alpha, over the
// picture's colour, at the picture's alpha. Both arrive premultiplied.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 color;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 p = texture(source, qt_TexCoord0);
    vec3 straight = mix(p.rgb / max(p.a, 1.0 / 256.0), color.rgb / max(color.a, 1.0 / 256.0), color.a);
    fragColor = vec4(straight * p.a, p.a) * qt_Opacity;
}

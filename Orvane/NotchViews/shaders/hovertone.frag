#version 440
// The lift of a hovered picture: colours moved away from their luminance by
// `saturation` (1 keeps them), then `brightness` added to each channel, on
// straight (not premultiplied) colour; both are uniforms, so the hover spring
// builds nothing.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float brightness;
    float saturation;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 c = texture(source, qt_TexCoord0);
    if (c.a <= 0.0) {
        fragColor = vec4(0.0);
        return;
    }
    vec3 rgb = c.rgb / c.a;
    float luminance = dot(rgb, vec3(0.2126, 0.7152, 0.0722));
    rgb = clamp(mix(vec3(luminance), rgb, saturation) + brightness, 0.0, 1.0);
    fragColor = vec4(rgb * c.a, c.a) * qt_Opacity;
}

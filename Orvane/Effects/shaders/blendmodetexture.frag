#version 440
layout(location = 0) in vec2 texCoord;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
};
layout(binding = 1) uniform sampler2D source;
void main()
{
    // Premultiplied colour; the blend state does the rest.
    fragColor = texture(source, texCoord) * qt_Opacity;
}

#version 440
// One part of a picture drawn over its own rectangle: `placement` is where the part lies
// in the picture (origin and size, as fractions of it), so the parts of one texture
// can leave out what holds nothing.
layout(location = 0) in vec4 qt_Vertex;
layout(location = 1) in vec2 qt_MultiTexCoord0;
layout(location = 0) out vec2 qt_TexCoord0;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 placement;
};

void main()
{
    qt_TexCoord0 = placement.xy + qt_MultiTexCoord0 * placement.zw;
    gl_Position = qt_Matrix * qt_Vertex;
}

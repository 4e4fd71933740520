#version 440
// Our glass: a translucent body whose edge catches more light than its middle,
// with a soft highlight from the top. Drawn over whatever lies below it in the window.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;           // item size in pixels
    float cornerRadius;  // pixels
    float tint;          // 0 clear .. 1 milky
};

float roundedBoxDistance(vec2 p, vec2 halfSize, float r)
{
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main()
{
    vec2 p = qt_TexCoord0 * size - size * 0.5;
    float d = roundedBoxDistance(p, size * 0.5, min(cornerRadius, min(size.x, size.y) * 0.5));
    float inside = clamp(0.5 - d, 0.0, 1.0);
    // Light gathers within a few pixels of the rim.
    float rim = exp(d / 6.0) * 0.22;
    float sheen = (1.0 - qt_TexCoord0.y) * 0.08;
    float alpha = (0.10 + 0.25 * tint + rim + sheen) * inside;
    fragColor = vec4(vec3(1.0) * alpha, alpha) * qt_Opacity;
}

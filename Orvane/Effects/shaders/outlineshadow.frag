#version 440
// The soft shadow of a notch outline, computed from the outline itself rather
// than from a picture of it: the Gaussian blur of the shape, integrated exactly
// across each row (the shape is one span per row) and numerically down the rows.
// Every input is a uniform, so one compiled program draws every radius.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;          // this item's size, in points
    vec4 body;          // the body rectangle (left, top, right, bottom), shadow offset included
    float bottomRadius; // already clamped to the body
    float topRadius;    // the flares' radius, 0 for none
    float pill;         // 1: every corner rounded by bottomRadius, no flares
    float deviation;    // of the Gaussian, in points
    vec4 color;         // premultiplied
};

const int rows = 12;

// Error function, to within 1.5e-7.
float erfApprox(float x)
{
    float s = sign(x);
    float a = abs(x);
    float t = 1.0 / (1.0 + 0.3275911 * a);
    float p = t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
    return s * (1.0 - p * exp(-a * a));
}

// The shape's span on the row at height y: left in x, right in y.
vec2 span(float y)
{
    float h = body.w - body.y;
    float dy = y - body.y;
    float inset = 0.0;
    float b = bottomRadius;
    if (dy > h - b) {
        float e = dy - (h - b);
        inset = b - sqrt(max(0.0, b * b - e * e));
    }
    if (pill > 0.5 && dy < b) {
        float e = b - dy;
        inset = max(inset, b - sqrt(max(0.0, b * b - e * e)));
    }
    float flare = 0.0;
    float t = topRadius;
    if (pill < 0.5 && t > 0.0 && dy < t) {
        float e = t - dy;
        flare = t - sqrt(max(0.0, t * t - e * e));
    }
    return vec2(body.x + inset - flare, body.z - inset + flare);
}

void main()
{
    vec2 p = qt_TexCoord0 * size;
    float reach = 3.0 * deviation;
    float from = max(body.y, p.y - reach);
    float to = min(body.w, p.y + reach);
    float coverage = 0.0;
    if (to > from) {
        float k = 1.0 / (deviation * sqrt(2.0));
        // Where every row this pixel reaches has the straight span, or the pixel lies
        // further than the reach inside the narrowest span (so every row covers it
        // alike), the sum down the rows is the error function's closed form. Only the
        // pixels near a corner pay for the rows: most of a shadow costs four exponentials
        // a pixel instead of three dozen.
        float b = bottomRadius;
        float curvedTop = pill > 0.5 ? b : (topRadius > 0.0 ? topRadius : 0.0);
        bool straightRows = from >= body.y + curvedTop && to <= body.w - b;
        bool inside = p.x - reach >= body.x + b && p.x + reach <= body.z - b;
        float across = 0.5 * (erfApprox((body.z - p.x) * k) - erfApprox((body.x - p.x) * k));
        coverage = across * 0.5 * (erfApprox((p.y - from) * k) - erfApprox((p.y - to) * k));
        int count = straightRows || inside ? 0 : rows;
        if (count > 0) {
            float rowStep = (to - from) / float(rows);
            float sum = 0.0;
            for (int i = 0; i < count; ++i) {
                float y = from + (float(i) + 0.5) * rowStep;
                vec2 s = span(y);
                float a = 0.5 * (erfApprox((s.y - p.x) * k) - erfApprox((s.x - p.x) * k));
                float d = (p.y - y) / deviation;
                sum += max(a, 0.0) * exp(-0.5 * d * d);
            }
            coverage = sum * rowStep / (deviation * 2.5066283);
        }
    }
    fragColor = color * (clamp(coverage, 0.0, 1.0) * qt_Opacity);
}

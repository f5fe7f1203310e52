#pragma once
// An affine matrix [a b c d e f] mapping (x, y) to (x*a + y*c + e, x*b + y*d + f), the layout of
// the PDF core's current transformation matrix.

namespace quillmark {

struct TransformMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static TransformMatrix fromArray(const double* m) { return {m[0], m[1], m[2], m[3], m[4], m[5]}; }
    double mapX(double x, double y) const { return x * a + y * c + e; }
    double mapY(double x, double y) const { return x * b + y * d + f; }
};

}  // namespace quillmark

// The vector, matrix and plane math of the D3DX layer: row vectors, out
// pointer first, out may alias an input (results are built in a temporary).
#include <cmath>

#include "gfx/d3dx.h"

namespace orv {

// Reads all three components before writing, so out may be v itself, as the call at the end of
// D3DXPlaneTransform relies on.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    const float x = v->x, y = v->y, z = v->z;
    const float length2 = x * x + y * y + z * z;
    // The limit is on the squared length, so a vector of length 0.00001 or less becomes zero
    // instead of being divided by almost nothing.
    if (length2 <= 1e-10f) {
        out->x = out->y = out->z = 0.0f;
        return out;
    }
    const float inverse = 1.0f / std::sqrt(length2);
    out->x = x * inverse;
    out->y = y * inverse;
    out->z = z * inverse;
    return out;
}

// Here w counts toward the length like the other three components; it is not treated as a
// homogeneous divisor.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
    const float x = v->x, y = v->y, z = v->z, w = v->w;
    const float length2 = x * x + y * y + z * z + w * w;
    if (length2 <= 1e-10f) {
        *out = D3DXVECTOR4{0.0f, 0.0f, 0.0f, 0.0f};
        return out;
    }
    const float inverse = 1.0f / std::sqrt(length2);
    *out = D3DXVECTOR4{x * inverse, y * inverse, z * inverse, w * inverse};
    return out;
}

// Each result is the dot product of v with one column of m, so row 3 is added in proportion to v's
// w. The result is not divided by its w; D3DXPlaneTransform does that for itself.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    const float in[4] = {v->x, v->y, v->z, v->w};
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = in[0] * m->m[0][j] + in[1] * m->m[1][j] + in[2] * m->m[2][j] + in[3] * m->m[3][j];
    *out = D3DXVECTOR4{r[0], r[1], r[2], r[3]};
    return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out->m[i][j] = i == j ? 1.0f : 0.0f;
    return out;
}

// With row vectors the product applies m1 first and m2 second, so swapping the arguments changes
// the transform.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m1->m[i][0] * m2->m[0][j] + m1->m[i][1] * m2->m[1][j] +
                        m1->m[i][2] * m2->m[2][j] + m1->m[i][3] * m2->m[3][j];
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

// Returns null and leaves out untouched when there is no inverse, but still writes the determinant
// if a pointer for it was given.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    // Cofactor expansion through 2 x 2 sub-determinants, in double so that
    // nearly singular view matrices keep their precision.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = m->m[i / 4][i % 4];
    // s0 to s5 are the 2 x 2 determinants of rows 0 and 1, c0 to c5 those of rows 2 and 3. Each s
    // pairs with the c of the two remaining columns: s0 uses columns 0 and 1, c5 columns 2 and 3.
    const double s0 = a[0] * a[5] - a[4] * a[1];
    const double s1 = a[0] * a[6] - a[4] * a[2];
    const double s2 = a[0] * a[7] - a[4] * a[3];
    const double s3 = a[1] * a[6] - a[5] * a[2];
    const double s4 = a[1] * a[7] - a[5] * a[3];
    const double s5 = a[2] * a[7] - a[6] * a[3];
    const double c5 = a[10] * a[15] - a[14] * a[11];
    const double c4 = a[9] * a[15] - a[13] * a[11];
    const double c3 = a[9] * a[14] - a[13] * a[10];
    const double c2 = a[8] * a[15] - a[12] * a[11];
    const double c1 = a[8] * a[14] - a[12] * a[10];
    const double c0 = a[8] * a[13] - a[12] * a[9];
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (determinant) *determinant = static_cast<float>(det);
    // Only an exact zero or a non-finite value counts as singular. The float copy can round to 0
    // where this double does not: a diagonal of four 1e-12 has determinant 1e-48 and still
    // inverts, so go by the returned pointer.
    if (det == 0.0 || !std::isfinite(det)) return nullptr;
    const double k = 1.0 / det;
    const double r[16] = {
        (a[5] * c5 - a[6] * c4 + a[7] * c3) * k,  (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k,
        (a[13] * s5 - a[14] * s4 + a[15] * s3) * k, (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k,
        (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k, (a[0] * c5 - a[2] * c2 + a[3] * c1) * k,
        (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k, (a[8] * s5 - a[10] * s2 + a[11] * s1) * k,
        (a[4] * c4 - a[5] * c2 + a[7] * c0) * k,  (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k,
        (a[12] * s4 - a[13] * s2 + a[15] * s0) * k, (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k,
        (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k, (a[0] * c3 - a[1] * c1 + a[2] * c0) * k,
        (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k, (a[8] * s3 - a[9] * s1 + a[10] * s0) * k,
    };
    for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = static_cast<float>(r[i]);
    return out;
}

// The offset sits in row 3, so a row vector with w = 1 is moved by it and one with w = 0 is not.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    D3DXMatrixIdentity(out);
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

// The angle is in radians; a positive quarter turn takes +y to +z.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->m[1][1] = c;
    out->m[1][2] = s;
    out->m[2][1] = -s;
    out->m[2][2] = c;
    return out;
}

// The signs are mirrored compared with the X and Z versions: a positive quarter turn takes +z to
// +x, and +x to -z.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][2] = -s;
    out->m[2][0] = s;
    out->m[2][2] = c;
    return out;
}

// A positive quarter turn takes +x to +y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    D3DXMatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

// Expects a unit quaternion and does not normalize it. With z = w = 0.7071, m[0][0] is 0 and
// m[0][1] is 1, the same as D3DXMatrixRotationZ for a quarter turn.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    D3DXMatrixIdentity(out);
    out->m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    out->m[0][1] = 2.0f * (x * y + z * w);
    out->m[0][2] = 2.0f * (x * z - y * w);
    out->m[1][0] = 2.0f * (x * y - z * w);
    out->m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    out->m[1][2] = 2.0f * (y * z + x * w);
    out->m[2][0] = 2.0f * (x * z + y * w);
    out->m[2][1] = 2.0f * (y * z - x * w);
    out->m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return out;
}

// Right-handed projection: visible points have negative z, and depth runs from 0 at zn to 1 at zf,
// which must differ. For zn = 1 and zf = 5, m[2][2] and m[3][2] are both -1.25, so z = -5 gives
// 6.25 - 1.25 = 5, and dividing by w = 5 gives 1.
D3DXMATRIX* D3DXMatrixPerspectiveFov(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                     float zf) {
    const float yScale = 1.0f / std::tan(fovy * 0.5f);
    for (auto& row : out->m)
        for (float& v : row) v = 0.0f;
    out->m[1][1] = yScale;
    // Aspect multiplies the x scale, so it is height over width: 0.75 for a 640 x 480 picture.
    out->m[0][0] = yScale * aspect;
    out->m[2][2] = zf / (zn - zf);
    // Makes the resulting w equal to -z, the distance in front of the eye.
    out->m[2][3] = -1.0f;
    out->m[3][2] = zn * out->m[2][2];
    return out;
}

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point,
                                    const D3DXVECTOR3* normal) {
    const D3DXVECTOR3 n = *normal;
    // Chosen so that the point satisfies ax + by + cz + d = 0. The normal's length is kept, and d
    // scales with it.
    const float d = -(n.x * point->x + n.y * point->y + n.z * point->z);
    *out = D3DXPLANE{n.x, n.y, n.z, d};
    return out;
}

// Moves one point and the normal by m, then rebuilds the plane from them. m is the matrix that
// moves points, and should keep right angles, as rotations, translations and uniform scales do.
// Moving the plane (0, 1, 0, -2) up by 3 carries the point (0, 2, 0) to (0, 5, 0) and gives d =
// -5.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* plane, const D3DXMATRIX* m) {
    float a = plane->a, b = plane->b, c = plane->c, d = plane->d;
    const float length2 = a * a + b * b + c * c;
    // d is scaled together with the normal, because -d times the normal lies on the plane only
    // when the normal has unit length. A zero normal skips the division.
    if (std::fabs(length2 - 1.0f) > 0.00001f && length2 > 0.0f) {
        const float inverse = 1.0f / std::sqrt(length2);
        a *= inverse;
        b *= inverse;
        c *= inverse;
        d *= inverse;
    }
    // A point of the plane, carried as a point (with the division by w).
    const D3DXVECTOR4 q{-a * d, -b * d, -c * d, 1.0f};
    D3DXVECTOR4 qt;
    D3DXVec4Transform(&qt, &q, m);
    if (qt.w != 0.0f && qt.w != 1.0f) {
        qt.x /= qt.w;
        qt.y /= qt.w;
        qt.z /= qt.w;
    }
    // The normal, carried as a direction by the upper 3 x 3.
    D3DXVECTOR3 n;
    n.x = a * m->m[0][0] + b * m->m[1][0] + c * m->m[2][0];
    n.y = a * m->m[0][1] + b * m->m[1][1] + c * m->m[2][1];
    n.z = a * m->m[0][2] + b * m->m[1][2] + c * m->m[2][2];
    // m may have scaled the normal, so it is brought back to unit length before d is computed from
    // it.
    D3DXVec3Normalize(&n, &n);
    *out = D3DXPLANE{n.x, n.y, n.z, -(n.x * qt.x + n.y * qt.y + n.z * qt.z)};
    return out;
}

}  // namespace orv

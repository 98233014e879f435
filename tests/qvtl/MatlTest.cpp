/*
 * Checks matrices, quaternions and tolerant comparison against hand-worked values or a second
 * route to the same result. Rotation builds a matrix from three angles, and its result feeds the
 * quaternion and Euler tests, so its X, Y, Z order is the convention they share. Values that
 * floats hold exactly are compared for equality, while results of trigonometry go through
 * ExpectNear or ExpectSameRotation with a tolerance. The Euler tests run the whole chain from
 * angles to matrix to quaternion and back to angles.
 */
#include "qvtl/matl/AlmostEqual.h"
#include "qvtl/matl/QvMatrix.h"
#include "qvtl/matl/QvPoint.h"
#include "qvtl/matl/QvQuaternion.h"
#include "qvtl/matl/QvVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

using namespace qvtl::matl;

namespace {

// Single-precision results of a few chained trigonometric steps: a few float ulps of values near 1.
constexpr float kFloatTolerance = 1e-5f;
// Excluded upper bound of the first Euler angle: one built from -0.3 is expected back as kTwoPi -
// 0.3.
constexpr float kTwoPi = 6.28318530718f;

// Starts from the identity and turns about X, Y and Z in that order. Rotations do not commute, so
// another order would break the angles expected from QuaternionToEulerAngles.
QvMatrix4_32f Rotation(float ax, float ay, float az)
{
    QvMatrix4_32f m;
    m.RotateX(ax);
    m.RotateY(ay);
    m.RotateZ(az);
    return m;
}

// The tolerance is absolute and applies to each element. The expectations are not fatal, so one
// run reports all the elements that differ.
void ExpectNear(const QvMatrix4_32f& a, const QvMatrix4_32f& b, float tolerance = kFloatTolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

// Compares up to a common sign. With a = {0, 0, 0, -1} and b = {0, 0, 0, 1} the dot product is -1,
// so b is flipped as a whole and the two match.
void ExpectSameRotation(const QvQuaternion& a, const QvQuaternion& b)
{
    // q and -q are the same rotation.
    const float sign = (a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.w, sign * b.w, kFloatTolerance);
    EXPECT_NEAR(a.x, sign * b.x, kFloatTolerance);
    EXPECT_NEAR(a.y, sign * b.y, kFloatTolerance);
    EXPECT_NEAR(a.z, sign * b.z, kFloatTolerance);
}

// The entries are small integers and binary fractions, so their products and sums are exact in
// float. Element 11 fills the bottom row and elements 12 to 14 the last column, so the matrix is
// not a plain rotation or scale.
QvMatrix4_32f Sample()
{
    const float e[16] = {2, 1, 0, 0, 0.5f, 3, 1, 0, 0, -1, 4, 0.25f, 7, -2, 5, 1};
    return QvMatrix4_32f(e);
}

// The determinant by Gaussian elimination in double precision.
double ReferenceDeterminant(const QvMatrix4_32f& m)
{
    // Widening float to double is exact, so the reference starts from the same values as the
    // tested matrix.
    double a[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            a[r][c] = m(r, c);
    }
    double det = 1.0;
    for (int k = 0; k < 4; ++k) {
        // The row with the largest entry in column k becomes the pivot row, which keeps the
        // factors f at most 1 in size and limits rounding. The matrix has to be invertible, since
        // each step divides by its pivot.
        int p = k;
        for (int r = k + 1; r < 4; ++r) {
            if (std::fabs(a[r][k]) > std::fabs(a[p][k]))
                p = r;
        }
        if (p != k) {
            for (int c = 0; c < 4; ++c)
                std::swap(a[k][c], a[p][c]);
            // Swapping two rows changes the sign of a determinant.
            det = -det;
        }
        // Elimination leaves a triangular matrix, whose determinant is the product of its
        // diagonal, gathered here pivot by pivot.
        det *= a[k][k];
        for (int r = k + 1; r < 4; ++r) {
            const double f = a[r][k] / a[k][k];
            for (int c = k; c < 4; ++c)
                a[r][c] -= f * a[k][c];
        }
    }
    return det;
}

} // namespace

TEST(Matl, LayoutIsColumnMajor)
{
    QvMatrix4_32f m;
    // Row 1 of column 3 is stored at 3 * 4 + 1 = 13.
    m(1, 3) = 9.0f;
    EXPECT_EQ(m[13], 9.0f);
    EXPECT_EQ(m.Data() + 13, &m(1, 3));
    EXPECT_EQ(QvMatrix4_32f(), QvMatrix4_32f::Identity());
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(m[4], 0.0f);
}

TEST(Matl, ProductComposesRightToLeftAndMatchesGenericForm)
{
    QvMatrix4_32f translate;
    translate[12] = 10.0f;
    QvMatrix4_32f scale;
    scale[0] = 2.0f;
    QvMatrix4_32f m = translate;
    m *= scale; // scale first, then translate
    // x goes 1 to 2 by the scale and then to 12 by the translation; the opposite order would give
    // (1 + 10) * 2 = 22.
    EXPECT_EQ(m.TransformPoint(QvPoint3_32f{1, 0, 0}), (QvPoint3_32f{12, 0, 0}));

    // The float product and the double product agree on values exact in both.
    const QvMatrix4_32f a = Sample();
    QvMatrix4_32f b = Sample();
    b.RotateZ(0.0f);
    QvMatrix4_32f af = a;
    af *= b;
    double ad[16], bd[16];
    for (int i = 0; i < 16; ++i) {
        ad[i] = a[i];
        bd[i] = b[i];
    }
    QvMatrix4_64f dd(ad);
    dd *= QvMatrix4_64f(bd);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(double(af[i]), dd[i]) << i;

    // this *= this reads everything before writing.
    QvMatrix4_32f self = a;
    // b is Sample turned by zero, so af is already the square of Sample and serves as the expected
    // value.
    self *= self;
    EXPECT_EQ(self, af);
}

TEST(Matl, OrthoWithAnEmptyRangeChangesNothing)
{
    // Each row collapses one range: 0 to 0, 2 to 2, or 3 to 3. A projection would divide by that
    // zero width. Starting from Sample instead of the identity also shows a matrix that was reset.
    const float ranges[][6] = {{0, 0, -1, 1, -1, 1}, {-1, 1, 2, 2, -1, 1}, {-1, 1, -1, 1, 3, 3}};
    for (const auto& r : ranges) {
        QvMatrix4_32f m = Sample();
        m.Ortho(r[0], r[1], r[2], r[3], r[4], r[5]);
        EXPECT_EQ(m, Sample());
    }
}

TEST(Matl, OrthoMapsTheBoxToTheUnitCube)
{
    QvMatrix4_32f m;
    // Bottom is 1080 and top is 0, so y is flipped: y = 1080 lands on -1 and y = 0 on 1. Depth
    // changes sign too, taking z = 1 to -1.
    m.Ortho(0, 1920, 1080, 0, -1, 1);
    EXPECT_EQ(m.TransformPoint(QvPoint3_32f{0, 1080, 0}), (QvPoint3_32f{-1, -1, 0}));
    EXPECT_EQ(m.TransformPoint(QvPoint3_32f{1920, 0, 1}), (QvPoint3_32f{1, 1, -1}));
}

TEST(Matl, AxisRotationsAreRightHanded)
{
    const float quarter = 3.14159265f / 2.0f;
    // Each row turns one unit axis by a quarter onto the next: X to Y about Z, Y to Z about X, Z
    // to X about Y. A left-handed turn would give the negative axis.
    struct Row {
        int axis;
        QvPoint3_32f in, out;
    } rows[] = {
        {2, {1, 0, 0}, {0, 1, 0}},
        {0, {0, 1, 0}, {0, 0, 1}},
        {1, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Row& row : rows) {
        QvMatrix4_32f m;
        if (row.axis == 0)
            m.RotateX(quarter);
        else if (row.axis == 1)
            m.RotateY(quarter);
        else
            m.RotateZ(quarter);
        const QvPoint3_32f p = m.TransformPoint(row.in);
        EXPECT_NEAR(p.x, row.out.x, kFloatTolerance) << row.axis;
        EXPECT_NEAR(p.y, row.out.y, kFloatTolerance) << row.axis;
        EXPECT_NEAR(p.z, row.out.z, kFloatTolerance) << row.axis;
    }
}

TEST(Matl, InverseUndoesTheMatrix)
{
    QvMatrix4_32f m = Rotation(0.3f, -1.1f, 2.0f);
    // The translation and the stretched element make the matrix non-orthogonal, so its transpose
    // would not pass as its inverse.
    m[12] = 5.0f;
    m[0] *= 3.0f;
    ASSERT_TRUE(m.IsInvertible());
    QvMatrix4_32f inverse = m;
    inverse.Invert();
    QvMatrix4_32f product = m;
    product *= inverse;
    ExpectNear(product, QvMatrix4_32f());

    const QvMatrix4_64f dm;
    EXPECT_EQ(dm.Determinant(), 1.0);
    // Single-precision cofactors of entries up to 7: a few ulps of a result near 25.
    EXPECT_NEAR(Sample().Determinant(), ReferenceDeterminant(Sample()), 1e-4);
}

TEST(Matl, SingularMatricesAreNotInvertible)
{
    QvMatrix4_32f zeroColumn;
    // Element 5 is the one nonzero entry of column 1 in the identity, so clearing it leaves a zero
    // column.
    zeroColumn[5] = 0.0f;
    EXPECT_FALSE(zeroColumn.IsInvertible());
    QvMatrix4_32f negativeZero;
    // Negative zero compares equal to zero, so the sign must not make the matrix count as
    // invertible.
    negativeZero[0] = -0.0f;
    EXPECT_FALSE(negativeZero.IsInvertible());
    QvMatrix4_32f tiny;
    tiny[0] = 1e-30f; // no tolerance: a tiny determinant still counts
    EXPECT_TRUE(tiny.IsInvertible());
}

TEST(Matl, TransformPointDividesByWUnlessZero)
{
    QvMatrix4_32f perspective;
    perspective[11] = 1.0f; // w = z
    perspective[15] = 0.0f;
    // With z = 2, w is 2 and the point is halved; with z = 0, w is 0 and the coordinates come back
    // undivided.
    EXPECT_EQ(perspective.TransformPoint(QvPoint3_32f{2, 4, 2}), (QvPoint3_32f{1, 2, 1}));
    EXPECT_EQ(perspective.TransformPoint(QvPoint3_32f{2, 4, 0}), (QvPoint3_32f{2, 4, 0}));
    EXPECT_EQ(perspective.TransformPoint(QvPoint3_32f{2, 4, -0.0f}), (QvPoint3_32f{2, 4, 0}));

    // The double form keeps double precision.
    QvMatrix4_32f shift;
    shift[12] = 1.0f;
    // Near 1 a float cannot resolve 1e-12, so the sum matches only if the arithmetic is done in
    // double.
    const QvPoint<3, double> p = shift.TransformPoint(QvPoint<3, double>{1e-12, 0, 0});
    EXPECT_EQ(p.x, 1.0 + 1e-12);
}

TEST(Matl, RotateVectorIgnoresScaleTranslationAndZeroColumns)
{
    QvMatrix4_32f m;
    m.RotateZ(0.7f);
    QvMatrix4_32f scale;
    // Without scaling the columns back to unit length, the vector of length 3 would come out with
    // length 9.
    scale[0] = scale[5] = scale[10] = 3.0f;
    m *= scale;
    m[12] = 100.0f;
    m[3] = 5.0f; // perspective row
    QvVector3_32f v{1, 2, 2};
    m.RotateVector(v);
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 3.0f, kFloatTolerance);
    EXPECT_NEAR(v.x, std::cos(0.7f) - 2 * std::sin(0.7f), kFloatTolerance);
    EXPECT_NEAR(v.z, 2.0f, kFloatTolerance);

    QvMatrix4_32f flat;
    flat[10] = 0.0f;
    flat[8] = 1e-5f; // within the threshold: used as it is, not scaled up
    QvVector3_32f w{1, 1, 1};
    flat.RotateVector(w);
    // Column 2 is {1e-5, 0, 0}. Taken as it is, it adds 1e-5 to x; brought to unit length it would
    // add 1 and give 2.
    EXPECT_EQ(w.x, 1.0f + 1e-5f);
    EXPECT_EQ(w.y, 1.0f);
    EXPECT_EQ(w.z, 0.0f);
}

TEST(Matl, QuaternionFromMatrixBranches)
{
    // For a half turn w is 0, so the other components cannot be found by dividing by w. The three
    // half turns make z, x and y in turn the component of size 1.
    struct Row {
        const char* name;
        QvMatrix4_32f m;
        QvQuaternion expected;
    } rows[] = {
        {"identity", QvMatrix4_32f(), {1, 0, 0, 0}},
        {"pi about Z", Rotation(0, 0, 3.14159265f), {0, 0, 0, 1}},
        {"pi about X", Rotation(3.14159265f, 0, 0), {0, 1, 0, 0}},
        {"pi about Y", Rotation(0, 3.14159265f, 0), {0, 0, 1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QvQuaternion q = QuaternionFromMatrix(row.m);
        ExpectSameRotation(q, row.expected);
        EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, kFloatTolerance);
    }
    EXPECT_EQ(QuaternionFromMatrix(QvMatrix4_32f()), QvQuaternion());
}

TEST(Matl, QuaternionMatrixAndProductAgree)
{
    // The quaternion product takes the same X, Y, Z order as Rotation, and the agreement is
    // checked in both directions.
    const float a1 = -0.3f, a2 = 0.2f, a3 = 0.1f;
    QvQuaternion q = QuaternionFromAxisAngle({1, 0, 0}, a1);
    QuaternionMultiply(q, QuaternionFromAxisAngle({0, 1, 0}, a2));
    QuaternionMultiply(q, QuaternionFromAxisAngle({0, 0, 1}, a3));

    QvMatrix4_32f fromQuaternion;
    QuaternionToMatrix(fromQuaternion, q);
    ExpectNear(fromQuaternion, Rotation(a1, a2, a3));
    ExpectSameRotation(QuaternionFromMatrix(Rotation(a1, a2, a3)), q);

    // The axis need not be of unit length.
    ExpectSameRotation(QuaternionFromAxisAngle({0, 0, 5}, a3), QuaternionFromAxisAngle({0, 0, 1}, a3));
}

struct EulerRow {
    const char* name;
    float a1, a2, a3; // angles the rotation is built from
    float e1, e2, e3; // angles expected back
};

class MatlEuler : public ::testing::TestWithParam<EulerRow> { };

// The first angle is expected in the range from 0 up to but not including two pi; the other two
// keep their sign, as the General row shows with -0.5 and -2.5.
TEST_P(MatlEuler, AnglesOfTheRotation)
{
    const EulerRow& row = GetParam();
    const QvQuaternion q = QuaternionFromMatrix(Rotation(row.a1, row.a2, row.a3));
    const QvPoint3_32f e = QuaternionToEulerAngles(q);
    EXPECT_NEAR(e.x, row.e1, 1e-4f) << "pole angles come from atan2 of small differences";
    EXPECT_NEAR(e.y, row.e2, 1e-4f);
    EXPECT_NEAR(e.z, row.e3, 1e-4f);
    EXPECT_GE(e.x, 0.0f);
    EXPECT_LT(e.x, kTwoPi);
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, MatlEuler,
    ::testing::Values(EulerRow{"Identity", 0, 0, 0, 0, 0, 0},
                      EulerRow{"Wrapped", -0.3f, 0.2f, 0.1f, kTwoPi - 0.3f, 0.2f, 0.1f},
                      EulerRow{"General", 1.0f, -0.5f, -2.5f, 1.0f, -0.5f, -2.5f},
                      // At the upper pole only a1 + a3 is fixed; it all goes to a1.
                      EulerRow{"UpperPole", 0.4f, 3.14159265f / 2, 0.3f, 0.7f, 3.14159265f / 2, 0},
                      // At the lower pole a1 = 2 atan2(x, w), which is a1 - a3 of the building angles.
                      EulerRow{"LowerPole", 0.4f, -3.14159265f / 2, 0.3f, 0.1f, -3.14159265f / 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Matl, EulerAnglesRebuildTheRotationAtThePoles)
{
    // At a pole many angle triples give one rotation, so the matrix rebuilt from the angles is
    // compared, not the angles themselves.
    for (const float a2 : {3.14159265f / 2, -3.14159265f / 2}) {
        const QvMatrix4_32f m = Rotation(-2.0f, a2, 0.9f);
        const QvPoint3_32f e = QuaternionToEulerAngles(QuaternionFromMatrix(m));
        ExpectNear(Rotation(e.x, e.y, e.z), m, 1e-4f);
    }
}

TEST(Matl, AlmostEqual)
{
    // The tolerance grows with the operands: a gap of 5e-12 passes at -5 while 2e-12 fails next to
    // 0, and 1e7 passes at 1e20 while 1e-6 fails at 1000. NaN equals nothing, itself included.
    struct Row {
        double a, b;
        bool expected;
    } rows[] = {
        {1e-13, 0, true},
        {1000, 1000.000001, false},
        {1e20, 1e20 + 1e7, true},
        {0, 2e-12, false},
        {-5, -5 - 5e-12, true},
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::quiet_NaN(), 1, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AlmostEqual(row.a, row.b), row.expected) << row.a << " " << row.b;

    // The float form is far looser: 1e-5 passes at 1 and 5 passes at a million, yet 2e-5 fails
    // next to 0.
    EXPECT_TRUE(AlmostEqual(1.0f, 1.0f + 1e-5f));
    EXPECT_FALSE(AlmostEqual(0.0f, 2e-5f));
    EXPECT_TRUE(AlmostEqual(1e6f, 1e6f + 5.0f));
    EXPECT_FALSE(AlmostEqual(std::numeric_limits<float>::quiet_NaN(), 0.0f));
}

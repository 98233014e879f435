/*
 * Decides whether two property values are equal. PropertyValuesEqual compares the alternatives and
 * then applies EqualTo, a visitor that keeps a reference to one value and fetches the visited type
 * out of it. Overload choice picks the rule: element by element through Near for points, vectors
 * and matrices, the type's own operator== for the rest.
 */
#include "engines/ledra/properties/PropertyValue.h"

#include "qvtl/matl/AlmostEqual.h"

namespace kesp::ledra {

namespace {

bool Near(float a, float b) { return qvtl::matl::AlmostEqual(a, b); }

class EqualTo : public boost::static_visitor<bool> {
public:
    explicit EqualTo(const PropertyValue& other)
        : m_other(other)
    {
    }

    template <typename T>
    bool operator()(const T& value) const
    {
        return Compare(value, boost::get<T>(m_other));
    }

private:
    // Overload resolution prefers the plain functions below for their exact types; everything else
    // lands here, single floats and doubles included.
    template <typename T>
    static bool Compare(const T& a, const T& b)
    {
        return a == b;
    }
    static bool Compare(const qvtl::matl::QvPoint<2, float>& a, const qvtl::matl::QvPoint<2, float>& b)
    {
        return Near(a.x, b.x) && Near(a.y, b.y);
    }
    static bool Compare(const qvtl::matl::QvPoint<3, float>& a, const qvtl::matl::QvPoint<3, float>& b)
    {
        return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
    }
    static bool Compare(const qvtl::matl::QvVector<2, float>& a, const qvtl::matl::QvVector<2, float>& b)
    {
        return Near(a.x, b.x) && Near(a.y, b.y);
    }
    static bool Compare(const qvtl::matl::QvVector<3, float>& a, const qvtl::matl::QvVector<3, float>& b)
    {
        return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
    }
    static bool Compare(const qvtl::matl::QvMatrix<4, 4, float>& a, const qvtl::matl::QvMatrix<4, 4, float>& b)
    {
        for (int i = 0; i < 16; ++i) {
            if (!Near(a[i], b[i]))
                return false;
        }
        return true;
    }

    const PropertyValue& m_other;
};

} // namespace

bool PropertyValuesEqual(const PropertyValue& a, const PropertyValue& b)
{
    // boost::get in the visitor throws on another alternative, so this test has to come first. An
    // int 1 and a float 1 are therefore unequal.
    if (a.which() != b.which())
        return false;
    return boost::apply_visitor(EqualTo(b), a);
}

} // namespace kesp::ledra

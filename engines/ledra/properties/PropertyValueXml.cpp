#include "engines/ledra/properties/PropertyValueXml.h"

#include "engines/ledra/xml/XmlText.h"

#include <QDomDocument>
#include <QDomText>
#include <QStringList>
#include <QStringRef>
#include <QVarLengthArray>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kesp::ledra {

namespace {

using qvtl::matl::QvMatrix;
using qvtl::matl::QvPoint;
using qvtl::matl::QvVector;

[[noreturn]] void Fail(const QString& detail)
{
    throw std::runtime_error(std::string("Invalid property value: ") + detail.toStdString());
}

QString Number(double x) { return QString::number(x, 'g', 17); }

QString Number(float x) { return QString::number(static_cast<double>(x), 'g', 9); }

QString Join(std::initializer_list<QString> parts)
{
    QStringList list;
    for (const QString& part : parts)
        list << part;
    return list.join(QLatin1Char(' '));
}

class ToTextVisitor : public boost::static_visitor<QString> {
public:
    QString operator()(int x) const { return QString::number(x); }
    QString operator()(unsigned int x) const { return QString::number(x); }
    QString operator()(float x) const { return Number(x); }
    QString operator()(double x) const { return Number(x); }
    QString operator()(bool x) const { return x ? QStringLiteral("1") : QStringLiteral("0"); }
    QString operator()(const Scale3D& s) const { return Join({Number(s.x), Number(s.y), Number(s.z)}); }
    QString operator()(const Orientation3D& o) const { return Join({Number(o.x), Number(o.y), Number(o.z)}); }
    QString operator()(const KespColor& c) const
    {
        return Join({Number(c.R(false)), Number(c.G(false)), Number(c.B(false)), Number(c.A())});
    }
    QString operator()(const QvPoint<2, float>& p) const { return Join({Number(p.x), Number(p.y)}); }
    QString operator()(const QvPoint<3, float>& p) const { return Join({Number(p.x), Number(p.y), Number(p.z)}); }
    QString operator()(const QvVector<2, float>& p) const { return Join({Number(p.x), Number(p.y)}); }
    QString operator()(const QvVector<3, float>& p) const { return Join({Number(p.x), Number(p.y), Number(p.z)}); }
    QString operator()(const qvtl::QvID& id) const { return QString::fromStdString(id.ToStdString()); }
    QString operator()(const QvMatrix<4, 4, float>& m) const
    {
        QStringList list;
        for (int i = 0; i < 16; ++i)
            list << Number(m[i]);
        return list.join(QLatin1Char(' '));
    }
    QString operator()(const std::wstring& s) const { return QString::fromStdWString(s); }
    QString operator()(const CustomProperty& c) const { return QString::fromStdWString(c.Data()); }
};

std::vector<double> Numbers(const QString& text, int count, bool integral)
{
    // The words between spaces, found in place: no list of copies per value.
    QVarLengthArray<std::pair<int, int>, 16> words;
    const int length = text.size();
    const QChar* chars = text.constData();
    for (int at = 0; at < length;) {
        if (chars[at] == QLatin1Char(' ')) {
            ++at;
            continue;
        }
        int end = at;
        while (end < length && chars[end] != QLatin1Char(' '))
            ++end;
        words.append({at, end - at});
        at = end;
    }
    if (words.size() != count)
        Fail(QStringLiteral("expected %1 numbers in \"%2\"").arg(count).arg(text.left(64)));
    std::vector<double> numbers;
    numbers.reserve(static_cast<std::size_t>(count));
    for (const auto& [at, size] : words) {
        const QStringRef part = text.midRef(at, size);
        bool ok = false;
        const double x = integral ? static_cast<double>(part.toLongLong(&ok)) : part.toDouble(&ok);
        if (!ok)
            Fail(QStringLiteral("\"%1\" is not a number").arg(part.left(64)));
        numbers.push_back(x);
    }
    return numbers;
}

float F(double x) { return static_cast<float>(x); }

} // namespace

QString PropertyValueXml::ToText(const PropertyValue& value) { return boost::apply_visitor(ToTextVisitor(), value); }

PropertyValue PropertyValueXml::FromText(int type, const QString& text)
{
    switch (type) {
    case PropertyValueType_Int: {
        bool ok = false;
        const int x = text.trimmed().toInt(&ok);
        if (!ok)
            Fail(QStringLiteral("\"%1\" is not an integer").arg(text.left(64)));
        return x;
    }
    case PropertyValueType_UnsignedInt: {
        bool ok = false;
        const unsigned int x = text.trimmed().toUInt(&ok);
        if (!ok)
            Fail(QStringLiteral("\"%1\" is not an unsigned integer").arg(text.left(64)));
        return x;
    }
    case PropertyValueType_Float: return F(Numbers(text, 1, false)[0]);
    case PropertyValueType_Double: return Numbers(text, 1, false)[0];
    case PropertyValueType_Bool: {
        const QString t = text.trimmed();
        if (t == QLatin1String("1") || t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("0") || t == QLatin1String("false"))
            return false;
        Fail(QStringLiteral("\"%1\" is not a truth value").arg(t.left(64)));
    }
    case PropertyValueType_Scale3D: {
        const auto n = Numbers(text, 3, false);
        return Scale3D(n[0], n[1], n[2]);
    }
    case PropertyValueType_Orientation3D: {
        const auto n = Numbers(text, 3, false);
        return Orientation3D(F(n[0]), F(n[1]), F(n[2]));
    }
    case PropertyValueType_Color: {
        const auto n = Numbers(text, 4, false);
        return KespColor(F(n[0]), F(n[1]), F(n[2]), F(n[3]), false);
    }
    case PropertyValueType_Point2: {
        const auto n = Numbers(text, 2, false);
        return QvPoint<2, float>{F(n[0]), F(n[1])};
    }
    case PropertyValueType_Point3: {
        const auto n = Numbers(text, 3, false);
        return QvPoint<3, float>{F(n[0]), F(n[1]), F(n[2])};
    }
    case PropertyValueType_Vector2: {
        const auto n = Numbers(text, 2, false);
        return QvVector<2, float>{F(n[0]), F(n[1])};
    }
    case PropertyValueType_Vector3: {
        const auto n = Numbers(text, 3, false);
        return QvVector<3, float>{F(n[0]), F(n[1]), F(n[2])};
    }
    case PropertyValueType_ID: {
        const std::string t = text.trimmed().toStdString();
        try {
            return qvtl::QvID(t.c_str());
        } catch (const std::runtime_error&) {
            Fail(QStringLiteral("\"%1\" is not an identifier").arg(text.left(64)));
        }
    }
    case PropertyValueType_Matrix: {
        const auto n = Numbers(text, 16, false);
        float elements[16];
        for (int i = 0; i < 16; ++i)
            elements[i] = F(n[static_cast<std::size_t>(i)]);
        return QvMatrix<4, 4, float>(elements);
    }
    case PropertyValueType_String: return text.toStdWString();
    case PropertyValueType_Custom: return CustomProperty(std::wstring(), text.toStdWString());
    default: Fail(QStringLiteral("unknown value type %1").arg(type));
    }
}

void PropertyValueXml::Write(QDomDocument& document, QDomElement& element, const PropertyValue& value)
{
    element.setAttribute(QStringLiteral("Type"), value.which());
    if (value.which() == PropertyValueType_Custom)
        element.setAttribute(QStringLiteral("CustomType"),
                             QString::fromStdWString(boost::get<CustomProperty>(value).TypeName()));
    element.appendChild(document.createTextNode(ToText(value)));
}

PropertyValue PropertyValueXml::Read(const QDomElement& element)
{
    bool ok = false;
    const int type = element.attribute(QStringLiteral("Type")).toInt(&ok);
    if (!ok)
        Fail(QStringLiteral("element \"%1\" has no value type").arg(element.tagName()));
    PropertyValue value = FromText(type, element.text());
    if (type == PropertyValueType_Custom)
        boost::get<CustomProperty>(value).SetTypeName(element.attribute(QStringLiteral("CustomType")).toStdWString());
    return value;
}

void PropertyValueXml::Write(XmlNode& element, const PropertyValue& value)
{
    element.SetAttribute(QStringLiteral("Type"), QString::number(value.which()));
    if (value.which() == PropertyValueType_Custom)
        element.SetAttribute(QStringLiteral("CustomType"),
                             QString::fromStdWString(boost::get<CustomProperty>(value).TypeName()));
    // Always a text child, even an empty one: saved files hold "<Static ...></Static>" for an empty text.
    const QByteArray text = ToText(value).toUtf8();
    element.PugiNode()
        .append_child(pugi::node_pcdata)
        .set_value(text.constData(), static_cast<std::size_t>(text.size()));
}

PropertyValue PropertyValueXml::Read(const XmlNode& element)
{
    const pugi::xml_node node = element.PugiNode();
    int type = 0;
    if (!XmlText::ReadPlainInt(node.attribute("Type").value(), type)) {
        bool ok = false;
        type = element.Attribute(QStringLiteral("Type")).toInt(&ok);
        if (!ok)
            Fail(QStringLiteral("element \"%1\" has no value type").arg(element.Name()));
    }
    // Integers and truth values as the program writes them are read from the tree's text.
    if (type == PropertyValueType_Int || type == PropertyValueType_Bool) {
        const pugi::xml_node text = node.first_child();
        int x = 0;
        if (text && !text.next_sibling() && (text.type() == pugi::node_pcdata || text.type() == pugi::node_cdata)
            && XmlText::ReadPlainInt(text.value(), x)) {
            if (type == PropertyValueType_Int)
                return x;
            if (std::strcmp(text.value(), "0") == 0 || std::strcmp(text.value(), "1") == 0)
                return x == 1;
        }
    }
    PropertyValue value = FromText(type, element.Text());
    if (type == PropertyValueType_Custom)
        boost::get<CustomProperty>(value).SetTypeName(element.Attribute(QStringLiteral("CustomType")).toStdWString());
    return value;
}

} // namespace kesp::ledra

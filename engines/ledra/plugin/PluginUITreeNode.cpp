#include "engines/ledra/plugin/PluginUITreeNode.h"

#include "engines/ledra/xml/XmlException.h"
#include "engines/ledra/xml/XmlHelper.h"

#include <QString>
#include <QStringList>

namespace kesp::ledra {

namespace {

std::wstring Number(double value) { return XmlHelper::DoubleText(value).toStdWString(); }

float ReadFloat(const XmlNode& element, const QString& name) { return float(XmlHelper::ReadDouble(element, name)); }

template <class Point>
void AppendPoint(XmlNode& element, const QString& name, const Point& point)
{
    QStringList parts;
    for (float each : {point.x, point.y})
        parts << XmlHelper::DoubleText(each);
    if constexpr (sizeof(Point) == 3 * sizeof(float))
        parts << XmlHelper::DoubleText(point.z);
    XmlHelper::Append(element, name, parts.join(QLatin1Char(' ')));
}

template <class Point>
Point ReadPoint(const XmlNode& element, const QString& name)
{
    constexpr int count = sizeof(Point) / sizeof(float);
    const QStringList parts = XmlHelper::ReadText(element, name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != count)
        throw XmlException(XmlException::ParseError, L"Invalid point value: " + name.toStdWString());
    float values[3] = {0, 0, 0};
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        values[i] = parts[i].toFloat(&ok);
        if (!ok)
            throw XmlException(XmlException::ParseError, L"Invalid point value: " + name.toStdWString());
    }
    Point point{};
    point.x = values[0];
    point.y = values[1];
    if constexpr (count == 3)
        point.z = values[2];
    return point;
}

template <class Point>
std::wstring PointText(const Point& point)
{
    std::wstring text = Number(point.x) + L" " + Number(point.y);
    if constexpr (sizeof(Point) == 3 * sizeof(float))
        text += L" " + Number(point.z);
    return text;
}

PluginUITreeNodePtr NewOfKind(int kind)
{
    using Node = AbstractPluginUITreeNode;
    switch (kind) {
    case Node::KindSliderFloat:
        return std::make_shared<PluginUISliderFloat>(nullptr, L"", L"", L"", 0, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    case Node::KindAngle: return std::make_shared<PluginUIAngle>(nullptr, L"", L"", 0, 0.0f, 360.0f, false);
    case Node::KindSliderInt: return std::make_shared<PluginUISliderInt>(nullptr, L"", L"", L"", 0, 0, 0, 0, 0);
    case Node::KindButton: return std::make_shared<PluginUIButton>(nullptr, L"", L"", 0);
    case Node::KindLabel: return std::make_shared<PluginUILabel>(nullptr, L"", L"", 0);
    case Node::KindString: return std::make_shared<PluginUIString>(nullptr, L"", L"", 0);
    case Node::KindMultiLineString: return std::make_shared<PluginUIMultiLineString>(nullptr, L"", L"", 0);
    case Node::KindCheckBox: return std::make_shared<PluginUICheckBox>(nullptr, L"", L"", 0);
    case Node::KindComboBox: return std::make_shared<PluginUIComboBox>(nullptr, L"", L"", 0, L"", std::vector<int>());
    case Node::KindPoint:
        return std::make_shared<PluginUIPoint>(nullptr, L"", L"", 0, PluginUIPoint::Point{}, PluginUIPoint::Point{});
    case Node::KindPoint3D:
        return std::make_shared<PluginUIPoint3D>(nullptr, L"", L"", 0, PluginUIPoint3D::Point{},
                                                 PluginUIPoint3D::Point{}, false);
    case Node::KindScale: return std::make_shared<PluginUIScale>(nullptr, L"", L"", 0, std::string(), false);
    case Node::KindColorPicker: return std::make_shared<PluginUIColorPicker>(nullptr, L"", L"", 0);
    case Node::KindOrientation: return std::make_shared<PluginUIOrientation>(nullptr, L"", L"", 0);
    case Node::KindFilePicker: return std::make_shared<PluginUIFilePicker>(nullptr, L"", L"", 0, 0, L"");
    case Node::KindDirectoryPicker: return std::make_shared<PluginUIDirectoryPicker>(nullptr, L"", L"", 0);
    default: throw XmlException(XmlException::ParseError, L"Unknown plug-in control kind");
    }
}

} // namespace

AbstractPluginUITreeNode::AbstractPluginUITreeNode(int kind, const PluginUITreeNodePtr& parent, std::wstring label,
                                                   std::wstring name, int flags)
    : m_kind(kind)
    , m_parent(parent)
    , m_label(std::move(label))
    , m_name(std::move(name))
    , m_flags(flags)
{
}

AbstractPluginUITreeNode::AbstractPluginUITreeNode(const AbstractPluginUITreeNode& other)
    : m_linked(other.m_linked)
    , m_kind(other.m_kind)
    , m_label(other.m_label)
    , m_name(other.m_name)
    , m_flags(other.m_flags)
{
}

AbstractPluginUITreeNode::~AbstractPluginUITreeNode() = default;

bool AbstractPluginUITreeNode::Equals(const AbstractPluginUITreeNode& other) const
{
    return m_kind == other.m_kind && m_label == other.m_label && m_name == other.m_name && m_flags == other.m_flags
        && m_linked == other.m_linked && ValuesText() == other.ValuesText();
}

XmlNode AbstractPluginUITreeNode::Serialize(XmlNode& parent) const
{
    XmlNode element = parent.AppendElementNode(QStringLiteral("PluginUINode"));
    element.SetAttribute(QStringLiteral("Kind"), QString::number(m_kind));
    XmlHelper::Append(element, QStringLiteral("Label"), m_label);
    XmlHelper::Append(element, QStringLiteral("Name"), m_name);
    XmlHelper::Append(element, QStringLiteral("Flags"), m_flags);
    XmlNode linked = element.AppendElementNode(QStringLiteral("LinkedProperties"));
    for (const std::string& key : m_linked)
        XmlHelper::Append(linked, QStringLiteral("Key"), key.c_str());
    WriteValues(element);
    return element;
}

PluginUITreeNodePtr AbstractPluginUITreeNode::CreateFromXml(const XmlNode& element)
{
    XmlHelper::ExpectNodeName(element, QStringLiteral("PluginUINode"));
    bool ok = false;
    const int kind = element.Attribute(QStringLiteral("Kind")).toInt(&ok);
    if (!ok)
        throw XmlException(XmlException::ParseError, L"Unknown plug-in control kind");
    PluginUITreeNodePtr node = NewOfKind(kind);
    node->m_label = XmlHelper::ReadWString(element, QStringLiteral("Label"));
    node->m_name = XmlHelper::ReadWString(element, QStringLiteral("Name"));
    node->m_flags = XmlHelper::ReadInt(element, QStringLiteral("Flags"));
    node->m_linked.clear();
    const XmlNode linked = element.ChildNode(QStringLiteral("LinkedProperties"));
    for (XmlNode key = linked.IsNull() ? XmlNode() : linked.ChildNode(QStringLiteral("Key")); !key.IsNull();
         key = key.NextSiblingNode(QStringLiteral("Key")))
        node->m_linked.push_back(key.Text().toStdString());
    node->ReadValues(element);
    return node;
}

void AbstractPluginUITreeNode::WriteValues(XmlNode&) const { }

void AbstractPluginUITreeNode::ReadValues(const XmlNode&) { }

std::wstring AbstractPluginUITreeNode::ValuesText() const { return std::wstring(); }

PluginUISliderFloat::PluginUISliderFloat(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring suffix,
                                         std::wstring name, int flags, float minimum, float maximum, float softMinimum,
                                         float softMaximum, int setting)
    : PluginUITreeNodeT(KindSliderFloat, parent, std::move(label), std::move(name), flags)
    , m_suffix(std::move(suffix))
    , m_min(minimum)
    , m_max(maximum)
    , m_softMin(softMinimum)
    , m_softMax(softMaximum)
    , m_setting(setting)
{
}

void PluginUISliderFloat::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Suffix"), m_suffix);
    XmlHelper::Append(element, QStringLiteral("Min"), double(m_min));
    XmlHelper::Append(element, QStringLiteral("Max"), double(m_max));
    XmlHelper::Append(element, QStringLiteral("SoftMin"), double(m_softMin));
    XmlHelper::Append(element, QStringLiteral("SoftMax"), double(m_softMax));
    XmlHelper::Append(element, QStringLiteral("Setting"), m_setting);
}

void PluginUISliderFloat::ReadValues(const XmlNode& element)
{
    m_suffix = XmlHelper::ReadWString(element, QStringLiteral("Suffix"));
    m_min = ReadFloat(element, QStringLiteral("Min"));
    m_max = ReadFloat(element, QStringLiteral("Max"));
    m_softMin = ReadFloat(element, QStringLiteral("SoftMin"));
    m_softMax = ReadFloat(element, QStringLiteral("SoftMax"));
    m_setting = XmlHelper::ReadInt(element, QStringLiteral("Setting"));
}

std::wstring PluginUISliderFloat::ValuesText() const
{
    return m_suffix + L"|" + Number(m_min) + L"|" + Number(m_max) + L"|" + Number(m_softMin) + L"|" + Number(m_softMax)
        + L"|" + std::to_wstring(m_setting);
}

PluginUIAngle::PluginUIAngle(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                             float minimum, float maximum, bool unbounded)
    : PluginUITreeNodeT(KindAngle, parent, std::move(label), std::move(name), flags)
    , m_min(minimum)
    , m_max(maximum)
    , m_unbounded(unbounded)
{
}

void PluginUIAngle::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Min"), double(m_min));
    XmlHelper::Append(element, QStringLiteral("Max"), double(m_max));
    XmlHelper::Append(element, QStringLiteral("Unbounded"), m_unbounded);
}

void PluginUIAngle::ReadValues(const XmlNode& element)
{
    m_min = ReadFloat(element, QStringLiteral("Min"));
    m_max = ReadFloat(element, QStringLiteral("Max"));
    m_unbounded = XmlHelper::ReadBool(element, QStringLiteral("Unbounded"));
}

std::wstring PluginUIAngle::ValuesText() const
{
    return Number(m_min) + L"|" + Number(m_max) + L"|" + (m_unbounded ? L"1" : L"0");
}

PluginUISliderInt::PluginUISliderInt(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring suffix,
                                     std::wstring name, int flags, int minimum, int maximum, int softMinimum,
                                     int softMaximum)
    : PluginUITreeNodeT(KindSliderInt, parent, std::move(label), std::move(name), flags)
    , m_suffix(std::move(suffix))
    , m_min(minimum)
    , m_max(maximum)
    , m_softMin(softMinimum)
    , m_softMax(softMaximum)
{
}

void PluginUISliderInt::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Suffix"), m_suffix);
    XmlHelper::Append(element, QStringLiteral("Min"), m_min);
    XmlHelper::Append(element, QStringLiteral("Max"), m_max);
    XmlHelper::Append(element, QStringLiteral("SoftMin"), m_softMin);
    XmlHelper::Append(element, QStringLiteral("SoftMax"), m_softMax);
}

void PluginUISliderInt::ReadValues(const XmlNode& element)
{
    m_suffix = XmlHelper::ReadWString(element, QStringLiteral("Suffix"));
    m_min = XmlHelper::ReadInt(element, QStringLiteral("Min"));
    m_max = XmlHelper::ReadInt(element, QStringLiteral("Max"));
    m_softMin = XmlHelper::ReadInt(element, QStringLiteral("SoftMin"));
    m_softMax = XmlHelper::ReadInt(element, QStringLiteral("SoftMax"));
}

std::wstring PluginUISliderInt::ValuesText() const
{
    return m_suffix + L"|" + std::to_wstring(m_min) + L"|" + std::to_wstring(m_max) + L"|" + std::to_wstring(m_softMin)
        + L"|" + std::to_wstring(m_softMax);
}

PluginUIComboBox::PluginUIComboBox(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                                   std::wstring items, std::vector<int> values)
    : PluginUITreeNodeT(KindComboBox, parent, std::move(label), std::move(name), flags)
    , m_items(std::move(items))
    , m_values(std::move(values))
{
}

void PluginUIComboBox::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Items"), m_items);
    XmlNode values = element.AppendElementNode(QStringLiteral("Values"));
    for (int value : m_values)
        XmlHelper::Append(values, QStringLiteral("Value"), value);
}

void PluginUIComboBox::ReadValues(const XmlNode& element)
{
    m_items = XmlHelper::ReadWString(element, QStringLiteral("Items"));
    m_values.clear();
    const XmlNode values = XmlHelper::RequiredChild(element, QStringLiteral("Values"));
    for (XmlNode value = values.ChildNode(QStringLiteral("Value")); !value.IsNull();
         value = value.NextSiblingNode(QStringLiteral("Value")))
        m_values.push_back(XmlHelper::ToInt(value));
}

std::wstring PluginUIComboBox::ValuesText() const
{
    std::wstring text = m_items;
    for (int value : m_values)
        text += L"|" + std::to_wstring(value);
    return text;
}

PluginUIPoint::PluginUIPoint(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                             Point minimum, Point maximum)
    : PluginUITreeNodeT(KindPoint, parent, std::move(label), std::move(name), flags)
    , m_min(minimum)
    , m_max(maximum)
{
}

void PluginUIPoint::WriteValues(XmlNode& element) const
{
    AppendPoint(element, QStringLiteral("Min"), m_min);
    AppendPoint(element, QStringLiteral("Max"), m_max);
}

void PluginUIPoint::ReadValues(const XmlNode& element)
{
    m_min = ReadPoint<Point>(element, QStringLiteral("Min"));
    m_max = ReadPoint<Point>(element, QStringLiteral("Max"));
}

std::wstring PluginUIPoint::ValuesText() const { return PointText(m_min) + L"|" + PointText(m_max); }

PluginUIPoint3D::PluginUIPoint3D(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                                 Point minimum, Point maximum, bool flag)
    : PluginUITreeNodeT(KindPoint3D, parent, std::move(label), std::move(name), flags)
    , m_min(minimum)
    , m_max(maximum)
    , m_flag(flag)
{
}

void PluginUIPoint3D::WriteValues(XmlNode& element) const
{
    AppendPoint(element, QStringLiteral("Min"), m_min);
    AppendPoint(element, QStringLiteral("Max"), m_max);
    XmlHelper::Append(element, QStringLiteral("Flag"), m_flag);
}

void PluginUIPoint3D::ReadValues(const XmlNode& element)
{
    m_min = ReadPoint<Point>(element, QStringLiteral("Min"));
    m_max = ReadPoint<Point>(element, QStringLiteral("Max"));
    m_flag = XmlHelper::ReadBool(element, QStringLiteral("Flag"));
}

std::wstring PluginUIPoint3D::ValuesText() const
{
    return PointText(m_min) + L"|" + PointText(m_max) + (m_flag ? L"|1" : L"|0");
}

PluginUIScale::PluginUIScale(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name, int flags,
                             std::string linkKey, bool option)
    : PluginUITreeNodeT(KindScale, parent, std::move(label), std::move(name), flags)
    , m_linkKey(std::move(linkKey))
    , m_option(option)
{
    if (!m_linkKey.empty())
        m_linked.push_back(m_linkKey);
}

void PluginUIScale::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("LinkKey"), m_linkKey.c_str());
    XmlHelper::Append(element, QStringLiteral("Option"), m_option);
}

void PluginUIScale::ReadValues(const XmlNode& element)
{
    m_linkKey = XmlHelper::ReadText(element, QStringLiteral("LinkKey")).toStdString();
    m_option = XmlHelper::ReadBool(element, QStringLiteral("Option"));
}

std::wstring PluginUIScale::ValuesText() const
{
    return QString::fromStdString(m_linkKey).toStdWString() + (m_option ? L"|1" : L"|0");
}

PluginUIFilePicker::PluginUIFilePicker(const PluginUITreeNodePtr& parent, std::wstring label, std::wstring name,
                                       int flags, int mode, std::wstring filter)
    : PluginUITreeNodeT(KindFilePicker, parent, std::move(label), std::move(name), flags)
    , m_mode(mode)
    , m_filter(std::move(filter))
{
}

void PluginUIFilePicker::WriteValues(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Mode"), m_mode);
    XmlHelper::Append(element, QStringLiteral("Filter"), m_filter);
}

void PluginUIFilePicker::ReadValues(const XmlNode& element)
{
    m_mode = XmlHelper::ReadInt(element, QStringLiteral("Mode"));
    m_filter = XmlHelper::ReadWString(element, QStringLiteral("Filter"));
}

std::wstring PluginUIFilePicker::ValuesText() const { return std::to_wstring(m_mode) + L"|" + m_filter; }

const qvtl::QvID& PluginUIMaskPicker::TextPathsPickedID()
{
    static const qvtl::QvID id("7e3c2a61-5b0d-4f1e-9a8c-2d4b6f8e0a13");
    return id;
}

} // namespace kesp::ledra

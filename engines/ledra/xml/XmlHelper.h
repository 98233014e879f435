#pragma once

#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/QvID.h"

#include <QString>
#include <string>

namespace kesp::ledra {

class XmlSink;

/// Reading and writing of the plain values that model objects keep in child elements.
/// Every reader of a required element throws `XmlParseException` (code 5 when the element
/// is missing, 7 when its text is not a value of the type).
class XmlHelper {
public:
    /// Throws code 4 "Expected: <name>\nFound: <node name>" unless the names match
    /// without regard to case.
    static void ExpectNodeName(const XmlNode& node, const QString& name);
    /// Throws code 5 "Expected: <name>" (empty text for an empty name) when the node is null.
    static void ExpectNode(const XmlNode& node, const QString& name);
    /// The child `name`; throws code 5 when it is missing.
    static XmlNode RequiredChild(const XmlNode& parent, const QString& name);
    /// The attribute as an unsigned decimal (text that is no number gives 0). Throws
    /// `InvalidProjectVersionException` above `maxVersion` and code 6
    /// "Expected:<attributeName>" when the attribute is missing.
    static unsigned ReadVersion(const XmlNode& node, unsigned maxVersion, const QString& attributeName);

    static QString ReadText(const XmlNode& parent, const QString& name);
    static std::wstring ReadWString(const XmlNode& parent, const QString& name);
    static int ReadInt(const XmlNode& parent, const QString& name);
    static unsigned ReadUInt(const XmlNode& parent, const QString& name);
    static double ReadDouble(const XmlNode& parent, const QString& name);
    /// "1"/"0" (also "true"/"false").
    static bool ReadBool(const XmlNode& parent, const QString& name);
    static qvtl::QvID ReadQvID(const XmlNode& parent, const QString& name);

    /// The element's text (not trimmed).
    static std::wstring ToWString(const XmlNode& element);
    static int ToInt(const XmlNode& element);
    static unsigned ToUInt(const XmlNode& element);
    static double ToDouble(const XmlNode& element);
    static bool ToBool(const XmlNode& element);
    static qvtl::QvID ToQvID(const XmlNode& element);

    static XmlNode Append(XmlNode& parent, const QString& name, const QString& value);
    static XmlNode Append(XmlNode& parent, const QString& name, const char* value);
    static XmlNode Append(XmlNode& parent, const QString& name, const std::wstring& value);
    static XmlNode Append(XmlNode& parent, const QString& name, int value);
    static XmlNode Append(XmlNode& parent, const QString& name, unsigned value);
    /// Written in the shortest form that reads back to the same double.
    static XmlNode Append(XmlNode& parent, const QString& name, double value);
    static XmlNode Append(XmlNode& parent, const QString& name, bool value);
    static XmlNode Append(XmlNode& parent, const QString& name, const qvtl::QvID& value);

    // The same elements written to a sink, named in UTF-8.
    static void Append(XmlSink& sink, const char* name, const QString& value);
    static void Append(XmlSink& sink, const char* name, const char* value);
    static void Append(XmlSink& sink, const char* name, const std::wstring& value);
    static void Append(XmlSink& sink, const char* name, int value);
    static void Append(XmlSink& sink, const char* name, unsigned value);
    static void Append(XmlSink& sink, const char* name, double value);
    static void Append(XmlSink& sink, const char* name, bool value);
    static void Append(XmlSink& sink, const char* name, const qvtl::QvID& value);

    static QString DoubleText(double value);
    static QString QvIDText(const qvtl::QvID& id);

    /// Throws code 7 naming the element and its text.
    [[noreturn]] static void ThrowInvalidValue(const XmlNode& element);

    // The same conversions of an element given by the parser's handle.
    static std::wstring ToWString(const pugi::xml_node& element);
    static int ToInt(const pugi::xml_node& element);
    static double ToDouble(const pugi::xml_node& element);
    static bool ToBool(const pugi::xml_node& element);
    static qvtl::QvID ToQvID(const pugi::xml_node& element);
    [[noreturn]] static void ThrowInvalidValue(const pugi::xml_node& element);
};

} // namespace kesp::ledra

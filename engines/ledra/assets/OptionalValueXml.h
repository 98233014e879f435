#pragma once

#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/xml/XmlNode.h"

#include "qvtl/matl/QvPoint.h"

#include <cstdint>

namespace kesp::ledra {

/// Child elements that files of older versions lack: each is written only when its value
/// differs from the default and read as the default when it is absent, so older files load
/// and a read file writes back unchanged. A present element whose text is no value of the
/// type throws `XmlParseException` code 7.
class OptionalValueXml {
public:
    static void Append(XmlNode& parent, const QString& name, int value, int defaultValue);
    static void Append(XmlNode& parent, const QString& name, bool value, bool defaultValue);
    static void Append(XmlNode& parent, const QString& name, double value, double defaultValue);
    static void Append(XmlNode& parent, const QString& name, float value, float defaultValue);
    static void Append(XmlNode& parent, const QString& name, std::uint64_t value, std::uint64_t defaultValue);
    static void Append(XmlNode& parent, const QString& name, const KespColor& value, const KespColor& defaultValue);
    /// Written as "<X/> <Y/> <Z/>" children.
    static void Append(XmlNode& parent, const QString& name, const qvtl::matl::QvPoint3_32f& value,
                       const qvtl::matl::QvPoint3_32f& defaultValue);

    static int ReadInt(const XmlNode& parent, const QString& name, int defaultValue);
    /// An int within [minimum, maximum]; code 7 outside it.
    static int ReadInt(const XmlNode& parent, const QString& name, int defaultValue, int minimum, int maximum);
    static bool ReadBool(const XmlNode& parent, const QString& name, bool defaultValue);
    static double ReadDouble(const XmlNode& parent, const QString& name, double defaultValue);
    static float ReadFloat(const XmlNode& parent, const QString& name, float defaultValue);
    static std::uint64_t ReadUInt64(const XmlNode& parent, const QString& name, std::uint64_t defaultValue);
    static KespColor ReadColor(const XmlNode& parent, const QString& name, const KespColor& defaultValue);
    static qvtl::matl::QvPoint3_32f ReadPoint3(const XmlNode& parent, const QString& name,
                                               const qvtl::matl::QvPoint3_32f& defaultValue);
};

} // namespace kesp::ledra

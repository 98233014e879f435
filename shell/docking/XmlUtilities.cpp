/*
 * Converts attributes of the reader's current element to typed values and reports failures as
 * ScreenXmlException. The typed readers get their text from AttributeText and pass a failed
 * conversion to ConversionError, so they return a converted value or throw. ReadVersion alone
 * turns such a failure into a default. CheckDocument works on the whole text and belongs before
 * the walk.
 */
#include "shell/docking/XmlUtilities.h"

#include "engines/ledra/xml/XmlDocument.h"
#include "shell/docking/ScreenXmlException.h"

#include <QXmlStreamReader>

#include <stdexcept>

namespace kesp::ui::common {

namespace {

QString AttributeText(QXmlStreamReader& reader, const QString& name)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(name))
        throw ScreenXmlException(reader.lineNumber(), QStringLiteral("Missing attribute"), name);
    return attributes.value(name).toString();
}

[[noreturn]] void ConversionError(QXmlStreamReader& reader, const QString& name)
{
    throw ScreenXmlException(reader.lineNumber(), QStringLiteral("Attribute conversion error"), name);
}

} // namespace

// Text outside the range fails instead of wrapping round: "-1" and "4294967296" are both
// conversion errors.
unsigned XmlUtilities::ReadUInt(QXmlStreamReader& reader, const QString& name)
{
    bool ok = false;
    const unsigned value = AttributeText(reader, name).toUInt(&ok);
    if (!ok)
        ConversionError(reader, name);
    return value;
}

int XmlUtilities::ReadInt(QXmlStreamReader& reader, const QString& name)
{
    bool ok = false;
    const int value = AttributeText(reader, name).toInt(&ok);
    if (!ok)
        ConversionError(reader, name);
    return value;
}

double XmlUtilities::ReadDouble(QXmlStreamReader& reader, const QString& name)
{
    bool ok = false;
    const double value = AttributeText(reader, name).toDouble(&ok);
    if (!ok)
        ConversionError(reader, name);
    return value;
}

// The last character decides the value; what precedes it may be one sign and then zeros. A minus
// is stripped only before a final 0, so "-1" keeps its minus and fails in the loop, while "-00"
// loses it and gives false. "10" fails on the 1 left in front.
bool XmlUtilities::ParseBool(const QString& text, bool* ok)
{
    *ok = false;
    if (text.isEmpty())
        return false;
    const QChar last = text.back();
    if (last != QLatin1Char('0') && last != QLatin1Char('1'))
        return false;
    const bool value = last == QLatin1Char('1');
    QStringRef body = text.leftRef(text.size() - 1);
    if (body.startsWith(QLatin1Char('+')) || (!value && body.startsWith(QLatin1Char('-'))))
        body = body.mid(1);
    for (const QChar c : body) {
        if (c != QLatin1Char('0'))
            return false;
    }
    *ok = true;
    return value;
}

bool XmlUtilities::ReadBool(QXmlStreamReader& reader, const QString& name)
{
    bool ok = false;
    const bool value = ParseBool(AttributeText(reader, name), &ok);
    if (!ok)
        ConversionError(reader, name);
    return value;
}

qvtl::QvID XmlUtilities::ReadQvID(QXmlStreamReader& reader, const QString& name, bool allowNull)
{
    // The local byte array owns the characters that constData() points to while the id is parsed.
    const QByteArray text = AttributeText(reader, name).toLatin1();
    qvtl::QvID id = qvtl::QvID::Null();
    try {
        id = qvtl::QvID(text.constData());
    } catch (const std::exception&) {
        ConversionError(reader, name);
    }
    if (!allowNull && id.IsNull())
        throw ScreenXmlException(reader.lineNumber(), QStringLiteral("Invalid attribute value"), name);
    return id;
}

// Both a missing attribute and unusable text count as version 0, which passes any limit. With a
// limit of 2, "2" gives 2, "abc" gives 0 and "3" throws.
unsigned XmlUtilities::ReadVersion(QXmlStreamReader& reader, unsigned maxVersion)
{
    unsigned version = 0;
    try {
        version = ReadUInt(reader, QStringLiteral("Version"));
    } catch (const ScreenXmlException&) {
        version = 0;
    }
    if (version > maxVersion)
        throw ScreenXmlException(reader.lineNumber(), QStringLiteral("Invalid version"), QString::number(version));
    return version;
}

void XmlUtilities::CheckDocument(const QString& text, const QString& failure)
{
    // A structural failure: line 0 and no detail, like the readers' own.
    if (!IsReadableDocument(text))
        throw ScreenXmlException(0, failure, QString());
}

bool XmlUtilities::IsReadableDocument(const QString& text) { return ledra::XmlDocument().Read(text); }

} // namespace kesp::ui::common

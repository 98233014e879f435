#pragma once

#include "engines/ledra/properties/PropertyValue.h"
#include "engines/ledra/xml/XmlNode.h"

#include <QDomElement>
#include <QString>

namespace kesp::ledra {

class XmlSink;

/// Text forms of property values, as the project files store them: numbers in the C locale with
/// enough digits to read back the same value, components separated by single spaces.
class PropertyValueXml {
public:
    /// Sets the element's "Type" attribute to the alternative index and its text to the value.
    static void Write(QDomDocument& document, QDomElement& element, const PropertyValue& value);
    /// Reads what Write wrote. Throws std::runtime_error "Invalid property value" (with details) on bad content.
    static PropertyValue Read(const QDomElement& element);
    /// The same on an element of the data model's XML.
    static void Write(XmlNode& element, const PropertyValue& value);
    /// The same straight on the tree's element, for writers that build many elements.
    static void Write(pugi::xml_node element, const PropertyValue& value);
    /// The same on the element just started on `sink` (its attributes, then its text).
    static void Write(XmlSink& sink, const PropertyValue& value);
    static PropertyValue Read(const XmlNode& element);
    /// The same straight on the tree's element, for readers that walk many elements.
    static PropertyValue Read(pugi::xml_node element);

    static QString ToText(const PropertyValue& value);
    /// Throws std::runtime_error "Invalid property value" on text that does not fit the alternative.
    static PropertyValue FromText(int type, const QString& text);
    /// `value` with `digits` significant digits (9 for floats, 17 for doubles) into `out`
    /// (`NumberText::Room` characters at least), as `NumberText::WriteSignificant` writes it;
    /// the characters written. Every number of a value or a keyframe is written by it.
    static int WriteNumber(double value, int digits, char* out);
    /// Reads `count` plain decimals ("-12.5e3") between spaces from the tree's text into `out`;
    /// false for any other text, which the full reading then takes with its messages.
    static bool ReadPlainNumbers(const char* text, int count, double* out);
};

} // namespace kesp::ledra

#pragma once

// Writing an object to XML text and parsing text back, for the round-trip tests.

#include "engines/ledra/xml/XmlDocument.h"

#include <QString>
#include <gtest/gtest.h>

namespace zdtest {

/// The text of the element `object.Serialize` appends to the root of a fresh document.
template <typename T>
QString SerializedText(const T& object)
{
    kesp::ledra::XmlDocument document;
    kesp::ledra::XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    return object.Serialize(root).ToXmlString();
}

/// A document read from `text`; a text that does not parse fails the test.
inline kesp::ledra::XmlDocument ParseXml(const QString& text)
{
    kesp::ledra::XmlDocument document;
    EXPECT_TRUE(document.Read(text)) << document.ErrorText().toStdString();
    return document;
}

} // namespace zdtest

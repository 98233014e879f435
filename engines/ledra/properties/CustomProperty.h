#pragma once

#include <string>

namespace kesp::ledra {

/// A value that the library stores without interpreting it: a type name chosen by its owner
/// (an effect, an editor) and the value's text in the owner's own format.
class CustomProperty {
public:
    CustomProperty() = default;
    CustomProperty(std::wstring typeName, std::wstring data)
        : m_typeName(std::move(typeName))
        , m_data(std::move(data))
    {
    }

    const std::wstring& TypeName() const { return m_typeName; }
    void SetTypeName(const std::wstring& typeName) { m_typeName = typeName; }
    const std::wstring& Data() const { return m_data; }
    void SetData(const std::wstring& data) { m_data = data; }

    bool operator==(const CustomProperty& other) const
    {
        return m_typeName == other.m_typeName && m_data == other.m_data;
    }
    bool operator!=(const CustomProperty& other) const { return !(*this == other); }

private:
    std::wstring m_typeName;
    std::wstring m_data;
};

} // namespace kesp::ledra

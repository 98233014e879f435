#pragma once

#include <exception>
#include <string>

namespace kesp::ledra {

/// The base of every failure met while reading a model file.
/// Kind 0: the content cannot be read; 1: the file was written by a newer version;
/// 2: an effect needs a newer version of its plug-in (the text then names the plug-in).
class XmlException : public std::exception {
public:
    enum ExceptionKind { ParseError = 0, NewerFileVersion = 1, NewerPluginVersion = 2 };

    XmlException(int kind, std::wstring text);

    int Kind() const { return m_kind; }
    const std::wstring& Text() const { return m_text; }
    const char* what() const noexcept override;

protected:
    void SetWhat(std::string what) { m_what = std::move(what); }

private:
    int m_kind;
    std::wstring m_text;
    std::string m_what;
};

} // namespace kesp::ledra

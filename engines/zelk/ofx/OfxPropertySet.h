#pragma once

#include "engines/zelk/ofx/OfxApi.h"

#include <map>
#include <string>
#include <vector>

namespace kesp::zelk::ofx {

/// One property set a plug-in reaches through the property suite: named, typed values of any
/// dimension. A plug-in may add properties by setting them; a set of the wrong type, an index
/// below 0 or far beyond the dimension is refused. Handles are checked against the sets alive.
class OfxPropertySet {
public:
    enum class Type { String, Int, Double, Pointer };

    OfxPropertySet();
    ~OfxPropertySet();
    OfxPropertySet(const OfxPropertySet&) = delete;
    OfxPropertySet& operator=(const OfxPropertySet&) = delete;

    OfxPropertySetHandle Handle() { return reinterpret_cast<OfxPropertySetHandle>(this); }
    /// The set behind `handle`, or null when no live set has that handle.
    static OfxPropertySet* FromHandle(OfxPropertySetHandle handle);

    /// Declares (or replaces) a property with its values, which are also what a reset restores.
    void DeclareString(const std::string& name, std::vector<std::string> values);
    void DeclareInt(const std::string& name, std::vector<int> values);
    void DeclareDouble(const std::string& name, std::vector<double> values);
    void DeclarePointer(const std::string& name, std::vector<void*> values);

    bool Has(const std::string& name) const { return m_properties.count(name) != 0; }
    int Dimension(const std::string& name) const;
    std::string String(const std::string& name, int index = 0) const;
    int Int(const std::string& name, int index = 0, int fallback = 0) const;
    double Double(const std::string& name, int index = 0, double fallback = 0) const;
    /// Null when missing or not a pointer.
    void* Pointer(const std::string& name, int index = 0) const;
    std::vector<std::string> Strings(const std::string& name) const;
    std::vector<double> Doubles(const std::string& name) const;
    /// The property's values as numbers (int and double properties; empty otherwise).
    std::vector<double> Numbers(const std::string& name) const;

    // The property suite's operations; each returns the suite's status code.
    OfxStatus SetString(const char* name, int index, const char* value);
    OfxStatus SetInt(const char* name, int index, int value);
    OfxStatus SetDouble(const char* name, int index, double value);
    OfxStatus SetPointer(const char* name, int index, void* value);
    OfxStatus GetString(const char* name, int index, char** value);
    OfxStatus GetInt(const char* name, int index, int* value);
    OfxStatus GetDouble(const char* name, int index, double* value);
    OfxStatus GetPointer(const char* name, int index, void** value);
    OfxStatus GetDimension(const char* name, int* count) const;
    OfxStatus Reset(const char* name);

    /// The suite that works on these sets.
    static const OfxPropertySuiteV1* Suite();

private:
    struct Property {
        Type type = Type::String;
        std::vector<std::string> strings;
        std::vector<int> ints;
        std::vector<double> doubles;
        std::vector<void*> pointers;
        int Size() const;
        void Resize(int size);
    };
    /// The property to set at `index`: made when missing, grown when `index` is the next one
    /// (or a little beyond); null with `status` when the type differs or the index is wrong.
    Property* ForSet(const char* name, int index, Type type, OfxStatus& status);
    /// The property to read at `index`; null with `status` when it is missing or wrong.
    const Property* ForGet(const char* name, int index, Type type, OfxStatus& status) const;
    /// One value set or read through the plug-in's suite, in the list of values of its type.
    template <typename T>
    OfxStatus Store(const char* name, int index, Type type, std::vector<T> Property::*values, T value);
    template <typename T, typename Out>
    OfxStatus Load(const char* name, int index, Type type, std::vector<T> Property::*values, Out* value) const;

    std::map<std::string, Property> m_properties;
    std::map<std::string, Property> m_declared;
};

} // namespace kesp::zelk::ofx

/*
 * Stores the named, typed value lists that the host and its OpenFX plug-ins exchange, and exposes
 * them as the C property suite. A suite call goes from the handle through OnSet, which checks it
 * against the registry of live sets, to a Set or Get method, and from there through Store or Load
 * to ForSet or ForGet, which decide the status. The host uses the Declare methods, which fix type
 * and reset values, and readers that return fallbacks instead of statuses. A mutex guards the
 * registry but not the values inside a set.
 */
#include "engines/zelk/ofx/OfxPropertySet.h"

#include <mutex>
#include <set>

namespace kesp::zelk::ofx {

namespace {

/// Beyond this many values a property is not grown by a set: a wild index is refused.
constexpr int kMaxDimension = 1024;

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Holds the address of each set from its constructor to its destructor; access it only with
// RegistryMutex held.
std::set<const OfxPropertySet*>& Registry()
{
    static std::set<const OfxPropertySet*> sets;
    return sets;
}

} // namespace

OfxPropertySet::OfxPropertySet()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().insert(this);
}

OfxPropertySet::~OfxPropertySet()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(this);
}

OfxPropertySet* OfxPropertySet::FromHandle(OfxPropertySetHandle handle)
{
    // The cast reads no memory: the pointer is only compared with registered addresses, so a stale
    // or null handle can be looked up and yields null.
    auto* set = reinterpret_cast<OfxPropertySet*>(handle);
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return Registry().count(set) ? set : nullptr;
}

int OfxPropertySet::Property::Size() const
{
    switch (type) {
    case Type::String: return static_cast<int>(strings.size());
    case Type::Int: return static_cast<int>(ints.size());
    case Type::Double: return static_cast<int>(doubles.size());
    case Type::Pointer: return static_cast<int>(pointers.size());
    }
    return 0;
}

// Growing fills the new entries with empty strings, zeros or null pointers; shrinking to 0 is how
// Reset empties a property that was never declared.
void OfxPropertySet::Property::Resize(int size)
{
    switch (type) {
    case Type::String: strings.resize(size); break;
    case Type::Int: ints.resize(size); break;
    case Type::Double: doubles.resize(size); break;
    case Type::Pointer: pointers.resize(size); break;
    }
}

// Replaces the property whatever type it had, which a set through the suite cannot do. The copy
// into m_declared comes before the move; the other way round, the reset values would be empty. The
// other Declare methods take the same steps.
void OfxPropertySet::DeclareString(const std::string& name, std::vector<std::string> values)
{
    Property property;
    property.type = Type::String;
    property.strings = std::move(values);
    m_declared[name] = property;
    m_properties[name] = std::move(property);
}

void OfxPropertySet::DeclareInt(const std::string& name, std::vector<int> values)
{
    Property property;
    property.type = Type::Int;
    property.ints = std::move(values);
    m_declared[name] = property;
    m_properties[name] = std::move(property);
}

void OfxPropertySet::DeclareDouble(const std::string& name, std::vector<double> values)
{
    Property property;
    property.type = Type::Double;
    property.doubles = std::move(values);
    m_declared[name] = property;
    m_properties[name] = std::move(property);
}

void OfxPropertySet::DeclarePointer(const std::string& name, std::vector<void*> values)
{
    Property property;
    property.type = Type::Pointer;
    property.pointers = std::move(values);
    m_declared[name] = property;
    m_properties[name] = std::move(property);
}

// 0 stands both for a missing property and for one without values; Has tells them apart.
int OfxPropertySet::Dimension(const std::string& name) const
{
    const auto found = m_properties.find(name);
    return found == m_properties.end() ? 0 : found->second.Size();
}

std::string OfxPropertySet::String(const std::string& name, int index) const
{
    const auto found = m_properties.find(name);
    if (found == m_properties.end() || found->second.type != Type::String || index < 0 || index >= found->second.Size())
        return {};
    return found->second.strings[index];
}

// Strict about the type: a Double property holding 3.0 gives the fallback here, while the reader
// Double accepts an Int property holding 3 and returns 3.0.
int OfxPropertySet::Int(const std::string& name, int index, int fallback) const
{
    const auto found = m_properties.find(name);
    if (found == m_properties.end() || found->second.type != Type::Int || index < 0 || index >= found->second.Size())
        return fallback;
    return found->second.ints[index];
}

double OfxPropertySet::Double(const std::string& name, int index, double fallback) const
{
    const std::vector<double> numbers = Numbers(name);
    return index >= 0 && index < static_cast<int>(numbers.size()) ? numbers[index] : fallback;
}

std::vector<std::string> OfxPropertySet::Strings(const std::string& name) const
{
    const auto found = m_properties.find(name);
    return found == m_properties.end() || found->second.type != Type::String ? std::vector<std::string>()
                                                                             : found->second.strings;
}

std::vector<double> OfxPropertySet::Doubles(const std::string& name) const
{
    const auto found = m_properties.find(name);
    return found == m_properties.end() || found->second.type != Type::Double ? std::vector<double>()
                                                                             : found->second.doubles;
}

// Lets a caller read a default or a limit without knowing whether it was declared as int or
// double.
std::vector<double> OfxPropertySet::Numbers(const std::string& name) const
{
    const auto found = m_properties.find(name);
    if (found == m_properties.end())
        return {};
    if (found->second.type == Type::Double)
        return found->second.doubles;
    if (found->second.type == Type::Int)
        return std::vector<double>(found->second.ints.begin(), found->second.ints.end());
    return {};
}

OfxPropertySet::Property* OfxPropertySet::ForSet(const char* name, int index, Type type, OfxStatus& status)
{
    // Checked before the lookup, which would build a std::string from the null pointer. This test
    // and the next run before anything is made, so a refused call leaves no property behind.
    if (!name) {
        status = kOfxStatErrUnknown;
        return nullptr;
    }
    // Index 1023 is the last one accepted; 1024 is refused before the list is touched.
    if (index < 0 || index >= kMaxDimension) {
        status = kOfxStatErrBadIndex;
        return nullptr;
    }
    auto found = m_properties.find(name);
    if (found == m_properties.end()) {
        Property made;
        made.type = type;
        // The first set fixes the type of a property the plug-in adds. It is not entered in
        // m_declared, so a reset empties it.
        found = m_properties.emplace(name, std::move(made)).first;
    }
    Property& property = found->second;
    if (property.type != type) {
        status = kOfxStatErrValue;
        return nullptr;
    }
    // Setting index 3 on a list of one value resizes it to 4 and leaves entries 1 and 2 at zero,
    // null or empty. A lower index never shrinks the list.
    if (index >= property.Size())
        property.Resize(index + 1);
    status = kOfxStatOK;
    return &property;
}

// Unlike ForSet, this makes and grows nothing. The order of the tests fixes the status: a null or
// missing name gives kOfxStatErrUnknown, then a wrong type kOfxStatErrValue, and only then a wrong
// index kOfxStatErrBadIndex.
const OfxPropertySet::Property* OfxPropertySet::ForGet(const char* name, int index, Type type, OfxStatus& status) const
{
    const auto found = name ? m_properties.find(name) : m_properties.end();
    if (found == m_properties.end()) {
        status = kOfxStatErrUnknown;
        return nullptr;
    }
    if (found->second.type != type) {
        status = kOfxStatErrValue;
        return nullptr;
    }
    if (index < 0 || index >= found->second.Size()) {
        status = kOfxStatErrBadIndex;
        return nullptr;
    }
    status = kOfxStatOK;
    return &found->second;
}

namespace {

/// What a plug-in is handed for a stored value: strings as the stored characters.
char* Handed(const std::string& value) { return const_cast<char*>(value.c_str()); }
// Numbers and pointers go out by value. For a std::string the plain overload above wins over this
// template, so Load assigns a char* into the stored text; that pointer holds only until the
// property is changed or its set destroyed.
template <typename T>
T Handed(T value)
{
    return value;
}

} // namespace

// The member pointer picks the list, so it must agree with type, as Type::Int does with
// &Property::ints: ForSet sizes the list that type names, and a different one would be indexed
// here.
template <typename T>
OfxStatus OfxPropertySet::Store(const char* name, int index, Type type, std::vector<T> Property::*values, T value)
{
    OfxStatus status = kOfxStatOK;
    if (Property* property = ForSet(name, index, type, status))
        (property->*values)[index] = std::move(value);
    return status;
}

// T is the stored type and Out what the plug-in receives; they differ only for strings,
// std::string against char*. The output is written on success only.
template <typename T, typename Out>
OfxStatus OfxPropertySet::Load(const char* name, int index, Type type, std::vector<T> Property::*values,
                               Out* value) const
{
    if (!value)
        return kOfxStatErrValue;
    OfxStatus status = kOfxStatOK;
    if (const Property* property = ForGet(name, index, type, status))
        *value = Handed((property->*values)[index]);
    return status;
}

OfxStatus OfxPropertySet::SetString(const char* name, int index, const char* value)
{
    // A null text is stored as an empty string, because a std::string cannot be built from null.
    return Store(name, index, Type::String, &Property::strings, std::string(value ? value : ""));
}

OfxStatus OfxPropertySet::SetInt(const char* name, int index, int value)
{
    return Store(name, index, Type::Int, &Property::ints, value);
}

OfxStatus OfxPropertySet::SetDouble(const char* name, int index, double value)
{
    return Store(name, index, Type::Double, &Property::doubles, value);
}

OfxStatus OfxPropertySet::SetPointer(const char* name, int index, void* value)
{
    return Store(name, index, Type::Pointer, &Property::pointers, value);
}

OfxStatus OfxPropertySet::GetString(const char* name, int index, char** value)
{
    return Load(name, index, Type::String, &Property::strings, value);
}

OfxStatus OfxPropertySet::GetInt(const char* name, int index, int* value)
{
    return Load(name, index, Type::Int, &Property::ints, value);
}

OfxStatus OfxPropertySet::GetDouble(const char* name, int index, double* value)
{
    return Load(name, index, Type::Double, &Property::doubles, value);
}

OfxStatus OfxPropertySet::GetPointer(const char* name, int index, void** value)
{
    return Load(name, index, Type::Pointer, &Property::pointers, value);
}

// Goes through the suite's own lookup but drops the status, so a stored null and a missing
// property look the same to the caller.
void* OfxPropertySet::Pointer(const std::string& name, int index) const
{
    void* value = nullptr;
    return Load(name.c_str(), index, Type::Pointer, &Property::pointers, &value) == kOfxStatOK ? value : nullptr;
}

OfxStatus OfxPropertySet::GetDimension(const char* name, int* count) const
{
    if (!count)
        return kOfxStatErrValue;
    const auto found = name ? m_properties.find(name) : m_properties.end();
    if (found == m_properties.end())
        return kOfxStatErrUnknown;
    *count = found->second.Size();
    return kOfxStatOK;
}

OfxStatus OfxPropertySet::Reset(const char* name)
{
    const auto found = name ? m_properties.find(name) : m_properties.end();
    // This return also covers a null name, so the lookup in m_declared never sees one.
    if (found == m_properties.end())
        return kOfxStatErrUnknown;
    const auto declared = m_declared.find(name);
    // A declared property gets its declared values back. One the plug-in added is emptied but
    // stays known: its dimension is 0 and later sets must still match its type.
    if (declared != m_declared.end())
        found->second = declared->second;
    else
        found->second.Resize(0);
    return kOfxStatOK;
}

namespace {

// Suite calls all pass through here: fn runs only on a live set, and any other handle is answered
// with kOfxStatErrBadHandle.
template <typename Fn>
OfxStatus OnSet(OfxPropertySetHandle handle, const Fn& fn)
{
    OfxPropertySet* set = OfxPropertySet::FromHandle(handle);
    return set ? fn(*set) : kOfxStatErrBadHandle;
}

/// The N forms: `count` values from index 0, each through the one-value form.
template <typename T, typename Fn>
OfxStatus EachIndex(OfxPropertySetHandle handle, int count, T* values, const Fn& fn)
{
    if (count < 0)
        return kOfxStatErrBadIndex;
    // A null array is accepted with a count of 0; such a call then only checks the handle.
    if (count > 0 && !values)
        return kOfxStatErrValue;
    return OnSet(handle, [&](OfxPropertySet& set) {
        // Stops at the first failure and keeps what went before: an error at index 2 of 5 leaves
        // entries 0 and 1 written. Setting fewer values than the property holds leaves the rest in
        // place.
        for (int i = 0; i < count; ++i) {
            const OfxStatus status = fn(set, i, values[i]);
            if (status != kOfxStatOK)
                return status;
        }
        return static_cast<OfxStatus>(kOfxStatOK);
    });
}

// The entries are matched by position with the suite struct, so their order must not change:
// one-value sets, N sets, one-value gets and N gets, each as pointer, string, double, int, then
// reset and dimension. The lambdas capture nothing, which is what lets them convert to C function
// pointers.
const OfxPropertySuiteV1 g_suite = {
    [](OfxPropertySetHandle h, const char* n, int i, void* v) {
        return OnSet(h, [&](OfxPropertySet& s) { return s.SetPointer(n, i, v); });
    },
    [](OfxPropertySetHandle h, const char* n, int i, const char* v) {
        return OnSet(h, [&](OfxPropertySet& s) { return s.SetString(n, i, v); });
    },
    [](OfxPropertySetHandle h, const char* n, int i, double v) {
        return OnSet(h, [&](OfxPropertySet& s) { return s.SetDouble(n, i, v); });
    },
    [](OfxPropertySetHandle h, const char* n, int i, int v) {
        return OnSet(h, [&](OfxPropertySet& s) { return s.SetInt(n, i, v); });
    },
    [](OfxPropertySetHandle h, const char* n, int c, void* const* v) {
        return EachIndex(h, c, v, [&](OfxPropertySet& s, int i, void* x) { return s.SetPointer(n, i, x); });
    },
    [](OfxPropertySetHandle h, const char* n, int c, const char* const* v) {
        return EachIndex(h, c, v, [&](OfxPropertySet& s, int i, const char* x) { return s.SetString(n, i, x); });
    },
    [](OfxPropertySetHandle h, const char* n, int c, const double* v) {
        return EachIndex(h, c, v, [&](OfxPropertySet& s, int i, double x) { return s.SetDouble(n, i, x); });
    },
    [](OfxPropertySetHandle h, const char* n, int c, const int* v) {
        return EachIndex(h, c, v, [&](OfxPropertySet& s, int i, int x) { return s.SetInt(n, i, x); });
    },
    [](OfxPropertySetHandle h, const char* n, int i, void** v) {
        return OnSet(h, [&](OfxPropertySet& s) { return s.GetPointer(n, i, v); });
    },
    [](OfxPropertySetHandle h, const char* n, int i, char** v) {
        return OnSet(h, [&](OfxPropertySet& s) { return s.GetString(n, i, v); });
    },
    [](OfxPropertySetHandle h, const char* n, int i, double* v) {
        return OnSet(h, [&](OfxPropertySet& s) { return s.GetDouble(n, i, v); });
    },
    [](OfxPropertySetHandle h, const char* n, int i, int* v) {
        return OnSet(h, [&](OfxPropertySet& s) { return s.GetInt(n, i, v); });
    },
    [](OfxPropertySetHandle h, const char* n, int c, void** v) {
        // The array is not const in the get forms, so x refers to the caller's own slot and the
        // getter writes straight into it.
        return EachIndex(h, c, v, [&](OfxPropertySet& s, int i, void*& x) { return s.GetPointer(n, i, &x); });
    },
    [](OfxPropertySetHandle h, const char* n, int c, char** v) {
        return EachIndex(h, c, v, [&](OfxPropertySet& s, int i, char*& x) { return s.GetString(n, i, &x); });
    },
    [](OfxPropertySetHandle h, const char* n, int c, double* v) {
        return EachIndex(h, c, v, [&](OfxPropertySet& s, int i, double& x) { return s.GetDouble(n, i, &x); });
    },
    [](OfxPropertySetHandle h, const char* n, int c, int* v) {
        return EachIndex(h, c, v, [&](OfxPropertySet& s, int i, int& x) { return s.GetInt(n, i, &x); });
    },
    [](OfxPropertySetHandle h, const char* n) { return OnSet(h, [&](OfxPropertySet& s) { return s.Reset(n); }); },
    [](OfxPropertySetHandle h, const char* n, int* c) {
        return OnSet(h, [&](OfxPropertySet& s) { return s.GetDimension(n, c); });
    },
};

} // namespace

const OfxPropertySuiteV1* OfxPropertySet::Suite() { return &g_suite; }

} // namespace kesp::zelk::ofx

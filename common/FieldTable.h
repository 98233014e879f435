#pragma once

#include <boost/any.hpp>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace kesp::ui::common {

/// The fields of one object kind: per field number a read operation, a write operation (absent for
/// read-only fields) and the untranslated command text of a write. A read wraps the value in an
/// any of exactly the row's type; a write takes exactly that type out of the any before it
/// touches the object, so a value of another type throws boost::bad_any_cast and changes nothing.
template <typename Object>
class FieldTable {
public:
    struct Row {
        std::function<boost::any(Object&)> read;
        std::function<void(Object&, const boost::any&)> write;
        const char* text = nullptr;
    };

    /// A read-write field of value type T: `read(object)` gives the value, `write(object, value)` stores it.
    template <typename T, typename Read, typename Write>
    FieldTable& Add(int field, const char* text, Read read, Write write)
    {
        Row row;
        row.read = [read](Object& object) { return boost::any(T(read(object))); };
        row.write = [write](Object& object, const boost::any& value) {
            const T& typed = boost::any_cast<const T&>(value);
            write(object, typed);
        };
        row.text = text;
        m_rows[field] = std::move(row);
        return *this;
    }

    /// A read-only field of value type T.
    template <typename T, typename Read>
    FieldTable& AddReadOnly(int field, Read read)
    {
        Row row;
        row.read = [read](Object& object) { return boost::any(T(read(object))); };
        m_rows[field] = std::move(row);
        return *this;
    }

    /// Takes over every row of another table (rows of this table with the same number are kept).
    FieldTable& Include(const FieldTable& other)
    {
        m_rows.insert(other.m_rows.begin(), other.m_rows.end());
        return *this;
    }

    const Row* Find(int field) const
    {
        const auto it = m_rows.find(field);
        return it == m_rows.end() ? nullptr : &it->second;
    }

    /// The object held in the any as std::shared_ptr<Object>; boost::bad_any_cast for an empty
    /// any, another holder type or a null pointer.
    static std::shared_ptr<Object> Held(const boost::any& object)
    {
        std::shared_ptr<Object> held = boost::any_cast<std::shared_ptr<Object>>(object);
        if (!held)
            throw boost::bad_any_cast();
        return held;
    }

    boost::any Get(const boost::any& object, int field) const
    {
        const std::shared_ptr<Object> held = Held(object);
        const Row* row = Find(field);
        if (!row)
            throw std::invalid_argument("Unknown object type or field");
        return row->read(*held);
    }

    /// Stores the value and returns the row's untranslated command text.
    const char* Set(const boost::any& object, int field, const boost::any& value) const
    {
        const std::shared_ptr<Object> held = Held(object);
        const Row* row = Find(field);
        if (!row || !row->write)
            throw std::invalid_argument("Unknown object type");
        row->write(*held, value);
        return row->text;
    }

private:
    std::map<int, Row> m_rows;
};

} // namespace kesp::ui::common

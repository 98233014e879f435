#pragma once

#include "engines/ledra/observe/ChangeObserver.h"
#include "engines/ledra/observe/ResponseDelegate.h"
#include "qvtl/QvList.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace kesp::ledra {

namespace detail {

template <typename T, typename = void>
struct HasItemObserver : std::false_type {
};
template <typename T>
struct HasItemObserver<T, std::void_t<decltype(std::declval<const T&>()->Observer())>> : std::true_type {
};

template <typename T>
std::shared_ptr<ChangeObserver> ItemObserver(const T& item)
{
    if constexpr (HasItemObserver<T>::value) {
        if (item)
            return item->Observer();
    }
    return nullptr;
}

} // namespace detail

/// What a list keeps about its items besides the items themselves (see `ListChangeObserver`).
namespace ListTally {
/// Keeps nothing.
struct None {
    template <typename T>
    void Added(const T&)
    {
    }
    template <typename T>
    void Removed(const T&)
    {
    }
    void Cleared() { }
};
} // namespace ListTally

/// An observed ordered list: a QvList (with its identifier index) whose every insertion and
/// removal connects or disconnects the item's own change hub (`item->Observer()`, when items have
/// one) to the list's hub and then notifies the list's hub once, as the Response delegate describes.
/// The Tally hears every item that comes into the list (`Added`) and every one that leaves it
/// (`Removed`, or `Cleared` for all at once), before the hub is notified, so what it keeps
/// follows the items on every path that changes them; a copied list builds its own.
template <typename T, typename Response = ResponseDelegate::None, typename Tally = ListTally::None>
class ListChangeObserver : private Tally {
public:
    using value_type = T;
    using size_type = std::size_t;
    using const_iterator = typename qvtl::QvList<T>::const_iterator;
    static constexpr size_type npos = qvtl::QvList<T>::npos;

    ListChangeObserver()
        : m_observer(ChangeObserver::Create())
    {
    }
    /// A copy holds the same items under a hub of its own.
    ListChangeObserver(const ListChangeObserver& other)
        : Tally()
        , m_items(other.m_items)
        , m_observer(ChangeObserver::Create())
    {
        for (const T& item : m_items) {
            Connect(item, ChangeObserver::Connect);
            Tally::Added(item);
        }
    }
    ListChangeObserver& operator=(const ListChangeObserver& other)
    {
        if (this != &other) {
            for (const T& item : m_items)
                Connect(item, ChangeObserver::Disconnect);
            m_items = other.m_items;
            Tally::Cleared();
            for (const T& item : m_items) {
                Connect(item, ChangeObserver::Connect);
                Tally::Added(item);
            }
        }
        return *this;
    }
    /// A move hands the items over: they leave the other list's hub for this one's, and the
    /// other list is left empty. Neither hub notifies.
    ListChangeObserver(ListChangeObserver&& other)
        : Tally()
        , m_observer(ChangeObserver::Create())
    {
        TakeItemsOf(other);
    }
    ListChangeObserver& operator=(ListChangeObserver&& other)
    {
        if (this != &other) {
            for (const T& item : m_items)
                Connect(item, ChangeObserver::Disconnect);
            TakeItemsOf(other);
        }
        return *this;
    }
    ~ListChangeObserver()
    {
        for (const T& item : m_items)
            Connect(item, ChangeObserver::Disconnect);
    }

    /// What the list keeps about its items.
    const Tally& Kept() const { return *this; }

    /// The list's change hub.
    const std::shared_ptr<ChangeObserver>& Observer() const { return m_observer; }

    size_type Count() const { return m_items.Count(); }
    size_type size() const { return m_items.Count(); }
    bool IsEmpty() const { return m_items.IsEmpty(); }
    bool empty() const { return m_items.IsEmpty(); }
    const T& At(size_type index) const { return m_items.At(index); }
    const T& operator[](size_type index) const { return m_items[index]; }
    const T& Front() const { return m_items.Front(); }
    const T& Back() const { return m_items.Back(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    const_iterator Begin() const { return m_items.begin(); }
    const_iterator End() const { return m_items.end(); }
    const qvtl::QvList<T>& Items() const { return m_items; }

    /// Inserts before the item at index (index == Count() appends); past the end throws std::out_of_range.
    void Insert(size_type index, const T& item)
    {
        m_items.Insert(index, item);
        Tally::Added(item);
        Connect(item, ChangeObserver::Connect);
        m_observer->NotifyObservers(Response::Describe(item));
    }
    void PushBack(const T& item) { Insert(m_items.Count(), item); }
    void push_back(const T& item) { PushBack(item); }

    /// Appends and notifies unless an item of the same identifier is already held; false when
    /// the item was not appended (and nothing was notified).
    bool PushBackIfNew(const T& item)
    {
        if (!m_items.PushBackIfNew(item))
            return false;
        Tally::Added(item);
        Connect(item, ChangeObserver::Connect);
        m_observer->NotifyObservers(Response::Describe(item));
        return true;
    }

    /// Makes room for count items in all.
    void Reserve(size_type count) { m_items.Reserve(count); }

    /// Removes and returns the item at index; past the end throws std::out_of_range.
    T Erase(size_type index)
    {
        T item = m_items.RemoveAt(index);
        Tally::Removed(item);
        if (!m_items.Contains(item))
            Connect(item, ChangeObserver::Disconnect);
        m_observer->NotifyObservers(Response::Describe(item));
        return item;
    }
    T RemoveAt(size_type index) { return Erase(index); }

    /// Removes the first item equal to the given one; false when there is none.
    bool Remove(const T& item)
    {
        const size_type index = m_items.IndexOf(item);
        if (index == npos)
            return false;
        Erase(index);
        return true;
    }

    template <typename U = T, typename = std::enable_if_t<qvtl::detail::kItemHasID<U>>>
    bool Remove(const qvtl::QvID& id)
    {
        const size_type index = m_items.IndexOf(id);
        if (index == npos)
            return false;
        Erase(index);
        return true;
    }

    /// Removes every item and notifies once (when there was any), with the frames of all items.
    void Clear()
    {
        if (m_items.IsEmpty())
            return;
        NotificationData data = NotificationData::AllChanged();
        for (const T& item : m_items) {
            Connect(item, ChangeObserver::Disconnect);
            data.dirtyFrames.Add(Response::Describe(item).dirtyFrames);
        }
        m_items.Clear();
        Tally::Cleared();
        m_observer->NotifyObservers(data);
    }

    /// Moves the item at from so that it ends at position to, and notifies.
    void Move(size_type from, size_type to)
    {
        m_items.Move(from, to);
        m_observer->NotifyObservers(Response::Describe(m_items[to]));
    }

    size_type IndexOf(const T& item) const { return m_items.IndexOf(item); }
    template <typename Predicate, typename = std::enable_if_t<std::is_invocable_r_v<bool, Predicate, const T&>>>
    size_type IndexOf(Predicate predicate) const
    {
        return m_items.IndexOf(predicate);
    }
    template <typename U = T, typename = std::enable_if_t<qvtl::detail::kItemHasID<U>>>
    size_type IndexOf(const qvtl::QvID& id) const
    {
        return m_items.IndexOf(id);
    }

    bool Exists(const qvtl::QvID& id) const { return m_items.Exists(id); }
    bool Contains(const T& item) const { return m_items.Contains(item); }
    /// The item with the identifier, or an empty item.
    T GetByID(const qvtl::QvID& id) const { return m_items.GetByID(id); }
    /// Reads every item's identifier anew, for items that changed their identifiers in place;
    /// nothing is notified, the items being the same.
    void Reindex() { m_items.Reindex(); }

private:
    void TakeItemsOf(ListChangeObserver& other)
    {
        m_items = std::move(other.m_items);
        other.m_items.Clear();
        static_cast<Tally&>(*this) = std::move(static_cast<Tally&>(other));
        static_cast<Tally&>(other) = Tally();
        for (const T& item : m_items) {
            if (auto hub = detail::ItemObserver(item)) {
                hub->SetConnection(other.m_observer, ChangeObserver::Disconnect);
                hub->SetConnection(m_observer, ChangeObserver::Connect);
            }
        }
    }

    void Connect(const T& item, ChangeObserver::ConnectionType type)
    {
        if (auto hub = detail::ItemObserver(item))
            hub->SetConnection(m_observer, type);
    }

    qvtl::QvList<T> m_items;
    std::shared_ptr<ChangeObserver> m_observer;
};

} // namespace kesp::ledra

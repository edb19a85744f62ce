#pragma once

#include <QString>

#include <memory>
#include <variant>
#include <vector>

class TPersistent;

// The whole state of a model object and of everything it owns, kept to be put back into the very same
// objects later: its published properties and what its class holds besides them (TClassInfo::heldValues,
// such as the bits of a flag word no property names). Unlike a copy made with Assign, putting it back keeps
// every owned object and every item of a collection where it is (folders and pages point at them): items
// are set in place, and only items beyond the kept count are freed, or missing ones appended. Values that
// are already as kept are not set again.
//
//   const TObjectState before(client);
//   try { edit(client); } catch (...) { before.Restore(client); throw; }
class TObjectState
{
public:
    explicit TObjectState(const TPersistent& object);
    ~TObjectState();
    TObjectState(TObjectState&&) noexcept;
    TObjectState& operator=(TObjectState&&) noexcept;

    // object must be the one the state was taken of, or one of the same class. A setter may change other
    // values too, so the values are put back until none differs; where the setters never let them all
    // stand together, raises an Exception naming the value that keeps changing (the object is then as the
    // last pass left it).
    void Restore(TPersistent& object) const;

private:
    // Puts back what differs; true when anything was set, with the first value set named in `set` (its
    // class and property).
    bool restoreChanged(TPersistent& object, QString& set) const;

    using Value = std::variant<qint64, QString, double, std::vector<qint32>, std::unique_ptr<TObjectState>>;

    // One per writable property, in the order of the class's table.
    std::vector<Value> m_values;
    // The held values of the class and of its ancestors, the ancestors' first.
    std::vector<qint64> m_held;
    // The items of a collection, in order.
    std::vector<TObjectState> m_items;
};

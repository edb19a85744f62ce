#pragma once

#include <QString>

#include <memory>
#include <variant>
#include <vector>

class TPersistent;

// The published state of a model object and of everything it owns, kept to be put back into the very same
// objects later. Unlike a copy made with Assign, putting it back keeps every owned object and every item of
// a collection where it is (folders and pages point at them): items are set in place, and only items beyond
// the kept count are freed, or missing ones appended. Values that are already as kept are not set again.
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

    // object must be the one the state was taken of, or one of the same class.
    void Restore(TPersistent& object) const;

private:
    // Puts back what differs; true when anything was set.
    bool restoreChanged(TPersistent& object) const;

    using Value = std::variant<qint64, QString, double, std::vector<qint32>, std::unique_ptr<TObjectState>>;

    // One per writable property, in the order of the class's table.
    std::vector<Value> m_values;
    // The items of a collection, in order.
    std::vector<TObjectState> m_items;
};

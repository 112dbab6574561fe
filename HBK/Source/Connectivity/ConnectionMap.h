#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"

#include <utility>

namespace VARO {

// The connections of one element to others, keyed by the other element. Kept in order of
// making rather than by address, so that every walk over it repeats from run to run.
template <class Key, class Connection> class ConnectionMap
{
public:
    // Null when there is none to other.
    Connection* Find(const Key* other) const
    {
        const u32 index = others.Find(const_cast<Key*>(other));
        return index == BasicArray<Key*>::npos ? nullptr : connections[index].Get();
    }

    // Stores connection under other, releasing what stood there.
    void Set(Key* other, Connection* connection)
    {
        const u32 index = others.Find(other);
        if (index != BasicArray<Key*>::npos)
        {
            RefPointer<Connection> leaving = connections[index];
            connections[index] = RefPointer<Connection>(connection);
            return;
        }
        others.Append(other);
        connections.Append(RefPointer<Connection>(connection));
    }

    void Erase(const Key* other)
    {
        const u32 index = others.Find(const_cast<Key*>(other));
        if (index == BasicArray<Key*>::npos)
            return;
        // Held until both arrays agree again: its release may reach this map.
        RefPointer<Connection> leaving = connections[index];
        others.Erase(index);
        connections.Erase(index);
    }

    // Empties the map, handing its contents to the caller.
    void TakeAll(BasicArray<Key*>& keys, BasicArray<RefPointer<Connection>>& values)
    {
        keys = std::move(others);
        values = std::move(connections);
        others.Clear();
        connections.Clear();
    }

    u32 GetSize() const { return others.GetSize(); }
    bool IsEmpty() const { return others.IsEmpty(); }
    Key* GetKey(u32 index) const { return others[index]; }
    Connection* GetConnection(u32 index) const { return connections[index].Get(); }
    const BasicArray<RefPointer<Connection>>& GetConnections() const { return connections; }

private:
    BasicArray<Key*> others;
    BasicArray<RefPointer<Connection>> connections;
};

} // namespace VARO

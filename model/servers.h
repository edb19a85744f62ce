#pragma once

#include "model/addressmap.h"
#include "model/persistent.h"

enum TCSKind : quint8 { CSKindRange, CSKindMap };

// Places supplier points into the controller's own address space: either a contiguous range or an
// address map. The range fields are stored only for a range, the map only for a map.
class TClientSubscr : public TCollectionItem
{
public:
    explicit TClientSubscr(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // First address at the supplier.
    quint16 StartingAddress() const { return m_startingAddress; }
    void SetStartingAddress(quint16 v) { m_startingAddress = v; }
    quint16 Count() const { return m_count; }
    void SetCount(quint16 v) { m_count = v; }
    // Local address that receives StartingAddress.
    quint16 TargetAddress() const { return m_targetAddress; }
    void SetTargetAddress(quint16 v) { m_targetAddress = v; }
    TCSKind Kind() const { return m_kind; }
    void SetKind(TCSKind v) { m_kind = v; }
    TAddressMap& AddressMap() { return m_addressMap; }
    const TAddressMap& AddressMap() const { return m_addressMap; }
    void SetAddressMap(const TAddressMap& v) { m_addressMap.Assign(v); }
    // Kept by load, save and copy only.
    qint32 TargetLoc() const { return m_targetLoc; }
    void SetTargetLoc(qint32 v) { m_targetLoc = v; }
    qint32 TargetElementSize() const { return m_targetElementSize; }
    void SetTargetElementSize(qint32 v) { m_targetElementSize = v; }

private:
    bool isRange() const { return m_kind == CSKindRange; }
    bool isMap() const { return m_kind == CSKindMap; }

    quint16 m_startingAddress = 1;
    quint16 m_count = 1;
    quint16 m_targetAddress = 1;
    TCSKind m_kind = CSKindRange;
    TAddressMap m_addressMap;
    qint32 m_targetLoc = 0;
    qint32 m_targetElementSize = 0;
};

class TClientSubscrs : public TCollectionOf<TClientSubscr>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Translates one supplier point into a local one; the subscriptions are tried in order.
    // A map entry that matches the address but not the bit may set localAddress even when the
    // result is false.
    bool Lookup(quint16 address, quint8 bit, quint16& localAddress, quint8& localBit) const;
};

// A data supplier from which the controller receives values.
class TServer : public TCollectionItem
{
public:
    explicit TServer(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    const QString& IP() const { return m_ip; }
    void SetIP(const QString& v) { m_ip = v; }
    quint16 Port() const { return m_port; }
    void SetPort(quint16 v) { m_port = v; }
    TClientSubscrs& Subscrs() { return m_subscrs; }
    const TClientSubscrs& Subscrs() const { return m_subscrs; }
    void SetSubscrs(const TClientSubscrs& v) { m_subscrs.Assign(v); }

private:
    QString m_ip = QStringLiteral("0.0.0.0");
    quint16 m_port = 10000;
    TClientSubscrs m_subscrs;
};

class TServers : public TCollectionOf<TServer>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // The first server whose address equals the text ignoring case, or nullptr.
    TServer* FindByIP(const QString& ip) const;

    // Last local address handed out by name resolution. Run time only: never stored in the
    // document, so a loaded document starts again from 0; copied by Assign.
    quint16 TargetCount() const { return m_targetCount; }
    void SetTargetCount(quint16 v) { m_targetCount = v; }

    void Assign(const TPersistent& source) override;

private:
    quint16 m_targetCount = 0;
};

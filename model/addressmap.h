#pragma once

#include "model/persistent.h"

class TBinaryReader;
class TBinaryWriter;

// One address translation: Count addresses from SourceAddress (optionally one
// bit of it) go to LocalAddress (optionally one bit of it).
class TAddressMapItem : public TCollectionItem
{
public:
    explicit TAddressMapItem(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    const QString& Source() const { return m_source; }
    void SetSource(const QString& v) { m_source = v; }
    qint32 SourceAddress() const { return m_sourceAddress; }
    void SetSourceAddress(qint32 v) { m_sourceAddress = v; }
    quint8 SourceBitNo() const { return m_sourceBitNo; }
    void SetSourceBitNo(quint8 v) { m_sourceBitNo = v; }
    qint32 LocalAddress() const { return m_localAddress; }
    void SetLocalAddress(qint32 v) { m_localAddress = v; }
    quint8 LocalBitNo() const { return m_localBitNo; }
    void SetLocalBitNo(quint8 v) { m_localBitNo = v; }
    qint32 Count() const { return m_count; }
    void SetCount(qint32 v) { m_count = v; }

private:
    QString m_source;
    qint32 m_sourceAddress = 0;
    quint8 m_sourceBitNo = 0;
    qint32 m_localAddress = 0;
    quint8 m_localBitNo = 0;
    qint32 m_count = 0;
};

class TAddressMap : public TCollectionOf<TAddressMapItem>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Translates one point; entries are searched in order.
    bool Lookup(quint16 address, quint8 bit, quint16& localAddress, quint8& localBit) const;

    // The file form: a 16-bit count, then SourceAddress, LocalAddress and Count
    // of each entry as 32-bit values. Loading appends to the map; saving more than 65535 entries raises
    // an error before anything is written.
    void LoadFromStream(TBinaryReader& reader);
    void SaveToStream(TBinaryWriter& writer) const;
};

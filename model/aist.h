#pragma once

#include "model/persistent.h"

#include <array>

enum TAistMode : quint8 { AistModeServer, AistModeClient, AistModeClientServer };
enum TAistSourceType : quint8 { AistSourceNone, AistSourceBit, AistSourceWord, AistSourceSum, AistSourceDif };
enum TAistConversion : quint8 {
    AistConversionNone,
    AistConversion1,
    AistConversion2,
    AistConversion3,
    AistConversion4,
    AistConversion5,
    AistConversionInvert
};

// One AIST parameter (or one bit of it) and the signal it is made of.
class TAistAddressEntry : public TCollectionItem
{
public:
    explicit TAistAddressEntry(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Copies the published properties and Unresolved.
    void Assign(const TPersistent& source) override;

    TAistSourceType SourceType() const { return m_sourceType; }
    void SetSourceType(TAistSourceType v) { m_sourceType = v; }
    quint16 SourceAddress() const { return m_sourceAddress; }
    void SetSourceAddress(quint16 v) { m_sourceAddress = v; }
    // Second operand of the sum and difference types.
    quint16 SourceAddress2() const { return m_sourceAddress2; }
    void SetSourceAddress2(quint16 v) { m_sourceAddress2 = v; }
    quint8 SourceBit() const { return m_sourceBit; }
    void SetSourceBit(quint8 v) { m_sourceBit = v; }
    // AIST parameter number.
    quint8 AistAddress() const { return m_aistAddress; }
    void SetAistAddress(quint8 v) { m_aistAddress = v; }
    // Bit within the parameter, 1 to 8 for bit entries.
    quint8 AistBit() const { return m_aistBit; }
    void SetAistBit(quint8 v) { m_aistBit = v; }
    TAistConversion Conversion() const { return m_conversion; }
    void SetConversion(TAistConversion v) { m_conversion = v; }
    // Symbolic source: a supplier and signal name, or the numeric source text.
    const QString& Source() const { return m_source; }
    void SetSource(const QString& v) { m_source = v; }
    const QString& Comment() const { return m_comment; }
    void SetComment(const QString& v) { m_comment = v; }

    // Run time only, never stored: name resolution marks the entry while it works on it.
    quint8 Unresolved() const { return m_unresolved; }
    void SetUnresolved(quint8 v) { m_unresolved = v; }

private:
    TAistSourceType m_sourceType = AistSourceBit;
    quint16 m_sourceAddress = 0;
    quint16 m_sourceAddress2 = 0;
    quint8 m_sourceBit = 0;
    quint8 m_aistAddress = 0;
    quint8 m_aistBit = 0;
    TAistConversion m_conversion = AistConversionNone;
    QString m_source;
    QString m_comment;
    quint8 m_unresolved = 0;
};

// One cell of the old bit record: the source of one bit of an AIST parameter.
struct TAistOldBitRecord
{
    quint16 SourceAddress = 0;
    quint8 SourceBit = 0;
    quint8 Invert = 0;
};
// Cell b - 1 describes AistBit b.
using TAistOldBitRecords = std::array<TAistOldBitRecord, 8>;

struct TAistOldWordRecord
{
    quint16 SourceAddress = 0;
    quint8 Conversion = 0;
};

class TAistAddressMap : public TCollectionOf<TAistAddressEntry>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Builds the record of parameter `aistAddress` for the old file layout. Returns 0 when no entry
    // describes the parameter, 1 when the last entry taken was a bit entry (bits filled), 2 when it
    // was a word entry (word filled). Bits is always cleared first; word is written only by a word entry.
    int BuildOldRecord(quint8 aistAddress, TAistOldBitRecords& bits, TAistOldWordRecord& word) const;
};

// The AIST protocol block of a controller.
class TAist : public TPersistent
{
public:
    TAist() { SetDefaults(); }

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // The settings of a new block; the maps are left alone.
    void SetDefaults();
    // Empties both maps, then SetDefaults.
    void Clear();

    TAistMode Mode() const { return m_mode; }
    void SetMode(TAistMode v) { m_mode = v; }
    TAistAddressMap& AddressMap() { return m_addressMap; }
    const TAistAddressMap& AddressMap() const { return m_addressMap; }
    void SetAddressMap(const TAistAddressMap& v) { m_addressMap.Assign(v); }
    TAistAddressMap& AddressMapRecv() { return m_addressMapRecv; }
    const TAistAddressMap& AddressMapRecv() const { return m_addressMapRecv; }
    void SetAddressMapRecv(const TAistAddressMap& v) { m_addressMapRecv.Assign(v); }
    // Milliseconds.
    quint32 ReceiveTimeout() const { return m_receiveTimeout; }
    void SetReceiveTimeout(quint32 v) { m_receiveTimeout = v; }
    quint32 LinkStateIecAddr() const { return m_linkStateIecAddr; }
    void SetLinkStateIecAddr(quint32 v) { m_linkStateIecAddr = v; }
    bool LinkStateIecAddrEnabled() const { return m_linkStateIecAddrEnabled; }
    void SetLinkStateIecAddrEnabled(bool v) { m_linkStateIecAddrEnabled = v; }
    quint32 DgmCounterIecAddr() const { return m_dgmCounterIecAddr; }
    void SetDgmCounterIecAddr(quint32 v) { m_dgmCounterIecAddr = v; }
    quint32 ErrCounterIecAddr() const { return m_errCounterIecAddr; }
    void SetErrCounterIecAddr(quint32 v) { m_errCounterIecAddr = v; }
    // Largest number of parameters sent in one message.
    quint8 MaxParamTx() const { return m_maxParamTx; }
    void SetMaxParamTx(quint8 v) { m_maxParamTx = v; }
    bool ListenOnIec104() const { return (m_options & kListenOnIec104) != 0; }
    void SetListenOnIec104(bool v);

    // The options word as aist.dat carries it; bit 0 is ListenOnIec104, the other bits are kept as a
    // file read back set them.
    quint32 Options() const { return m_options; }
    void SetOptions(quint32 v) { m_options = v; }

private:
    static constexpr quint32 kListenOnIec104 = 1;

    TAistMode m_mode;
    TAistAddressMap m_addressMap;
    TAistAddressMap m_addressMapRecv;
    quint32 m_receiveTimeout;
    quint32 m_linkStateIecAddr;
    bool m_linkStateIecAddrEnabled;
    quint32 m_dgmCounterIecAddr;
    quint32 m_errCounterIecAddr;
    quint8 m_maxParamTx;
    quint32 m_options;
};

// The 32-bit source code aist.dat carries for an entry's Source text: a plain integer, or
// "node:kind:address" (kind S, T, I, C, U, SB or SW in any letter case, address 0..4095), or
// "node:Online", "node:DatagramCount", "node:ErrorCount"; node is 0..255. A kind or signal word it does
// not know, or a node or address out of range, raises "Неверный адрес: %s"; a part that is no integer
// raises EConvertError.
quint32 AistSourceToCode(const QString& text);

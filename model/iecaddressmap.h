#pragma once

#include "model/persistent.h"

enum TIecSourceType : quint8 { IecSourceNone, IecSourceTS, IecSourceTIT };
enum TIecConversion : quint8 { IecConversionNone, IecConversionInvert };

// Gives one local TS or TIT signal its IEC information object address.
class TIECAddressEntry : public TCollectionItem
{
public:
    explicit TIECAddressEntry(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    TIecSourceType SourceType() const { return m_sourceType; }
    void SetSourceType(TIecSourceType v) { m_sourceType = v; }
    // Address of the local signal.
    quint16 SourceAddress() const { return m_sourceAddress; }
    void SetSourceAddress(quint16 v) { m_sourceAddress = v; }
    quint8 SourceBit() const { return m_sourceBit; }
    void SetSourceBit(quint8 v) { m_sourceBit = v; }
    quint32 IECAddress() const { return m_iecAddress; }
    void SetIECAddress(quint32 v) { m_iecAddress = v; }
    TIecConversion Conversion() const { return m_conversion; }
    void SetConversion(TIecConversion v) { m_conversion = v; }
    // Symbolic source ("supplier signal"), turned into SourceAddress by name resolution.
    const QString& Source() const { return m_source; }
    void SetSource(const QString& v) { m_source = v; }
    const QString& Comment() const { return m_comment; }
    void SetComment(const QString& v) { m_comment = v; }

    // Run time only: name resolution marks the entry while it works on it.
    // Neither stored nor copied.
    quint8 Unresolved() const { return m_unresolved; }
    void SetUnresolved(quint8 v) { m_unresolved = v; }

private:
    TIecSourceType m_sourceType = IecSourceTS;
    quint16 m_sourceAddress = 0;
    quint8 m_sourceBit = 0;
    quint32 m_iecAddress = 0;
    TIecConversion m_conversion = IecConversionNone;
    QString m_source;
    QString m_comment;

    quint8 m_unresolved = 0;
};

class TIECAddressMap : public TCollectionOf<TIECAddressEntry>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

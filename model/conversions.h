#pragma once

#include "model/persistent.h"

// ChannelCount TIT channels from StartAddress use the conversion at ConvIndex of the controller's
// conversion list.
class TChannelConvEntry : public TCollectionItem
{
public:
    explicit TChannelConvEntry(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    quint32 StartAddress() const { return m_startAddress; }
    void SetStartAddress(quint32 v) { m_startAddress = v; }
    qint32 ChannelCount() const { return m_channelCount; }
    void SetChannelCount(qint32 v) { m_channelCount = v; }
    qint32 ConvIndex() const { return m_convIndex; }
    void SetConvIndex(qint32 v) { m_convIndex = v; }

private:
    quint32 m_startAddress = 0;
    qint32 m_channelCount = 0;
    qint32 m_convIndex = 0;
};

class TChannelConvTable : public TCollectionOf<TChannelConvEntry>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

// A linear conversion from an instrument range (IR) to engineering units (EU).
class TConversionEntry : public TCollectionItem
{
public:
    explicit TConversionEntry(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // Slope and offset of EU = k * IR + b. Returns false, leaving k and b alone, when either range
    // is narrower than the tolerance or the engineering range descends; the two flags say which.
    bool GetCoefficients(double& k, double& b, bool& euInvalid, bool& irInvalid) const;
    // Every limit within the tolerance of the other's and the captions equal ignoring case.
    bool SameAs(const TConversionEntry& other) const;

    double EULow() const { return m_euLow; }
    void SetEULow(double v) { m_euLow = v; }
    double EUHigh() const { return m_euHigh; }
    void SetEUHigh(double v) { m_euHigh = v; }
    double IRLow() const { return m_irLow; }
    void SetIRLow(double v) { m_irLow = v; }
    double IRHigh() const { return m_irHigh; }
    void SetIRHigh(double v) { m_irHigh = v; }
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& v) { m_caption = v; }

    // A word client.dat keeps free in each conversion record, taken back as the controller sent it.
    // Run time only: neither stored in the document nor copied.
    quint16 Reserved() const { return m_reserved; }
    void SetReserved(quint16 v) { m_reserved = v; }

private:
    double m_euLow = 0;
    double m_euHigh = 0;
    double m_irLow = 0;
    double m_irHigh = 0;
    QString m_caption;
    quint16 m_reserved = 0;
};

// Conversions are referred to by their index in this list.
class TConversionList : public TCollectionOf<TConversionEntry>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

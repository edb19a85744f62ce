/*
 * Declares the settings model of an analog input module and its collection: fixed-width link and
 * address fields, plus per-channel aperture and scale values held in two arrays of kChannelCount
 * doubles. From outside the class the arrays are reached through the indexed GetTitAp/SetTitAp and
 * GetTitScale/SetTitScale. The sixteen numbered pairs TitAp1 to TitScale8 only call those with a
 * constant channel. The constructor calls SetDefaults, so a device holds its defaults as soon as
 * the collection creates it.
 */
#pragma once

#include "model/persistent.h"

#include <array>

// One ICPCON I-7017 analog input module: eight TIT channels.
class TIcpDevice : public TCollectionItem
{
public:
    // Sizes both channel arrays. The numbered accessors cover channels 1 to 8 by hand, so a
    // different count needs matching pairs added or removed.
    static constexpr int kChannelCount = 8;

    // None of the fields below has an initialiser, so SetDefaults here is what gives a new device
    // defined values before any setter or reader runs.
    explicit TIcpDevice(TCollection* collection) : TCollectionItem(collection) { SetDefaults(); }

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    void SetDefaults();
    QString DisplayName() const override;

    // The first field of the module's icp.dat record, kept as the file gave
    // it. Run time only: neither stored in the document nor copied.
    quint32 Header() const { return m_header; }
    void SetHeader(quint32 v) { m_header = v; }

    quint32 RecvTimeout() const { return m_recvTimeout; }
    void SetRecvTimeout(quint32 v) { m_recvTimeout = v; }
    quint32 LinkTimeout() const { return m_linkTimeout; }
    void SetLinkTimeout(quint32 v) { m_linkTimeout = v; }
    // A separate flag, rather than a reserved value, marks whether this address is used, so every
    // quint32 value, 0 included, stays a valid address.
    quint32 LinkStateIecAddr() const { return m_linkStateIecAddr; }
    void SetLinkStateIecAddr(quint32 v) { m_linkStateIecAddr = v; }
    // The link state is published only while this is set.
    bool LinkStateIecAddrIsSet() const { return m_linkStateIecAddrIsSet; }
    void SetLinkStateIecAddrIsSet(bool v) { m_linkStateIecAddrIsSet = v; }
    // IEC address of channel 1; the others follow it.
    quint32 TitIecAddr() const { return m_titIecAddr; }
    void SetTitIecAddr(quint32 v) { m_titIecAddr = v; }

    // Aperture (change threshold) and scale of a channel, 1 to 8. Any other
    // channel raises EListError.
    double GetTitAp(int channel) const;
    void SetTitAp(int channel, double v);
    double GetTitScale(int channel) const;
    void SetTitScale(int channel, double v);

    // Each numbered pair passes a fixed channel in 1..8, so none of them can reach the
    // out-of-range case; TitAp3 is the same as GetTitAp(3).
    double TitAp1() const { return GetTitAp(1); }
    void SetTitAp1(double v) { SetTitAp(1, v); }
    double TitAp2() const { return GetTitAp(2); }
    void SetTitAp2(double v) { SetTitAp(2, v); }
    double TitAp3() const { return GetTitAp(3); }
    void SetTitAp3(double v) { SetTitAp(3, v); }
    double TitAp4() const { return GetTitAp(4); }
    void SetTitAp4(double v) { SetTitAp(4, v); }
    double TitAp5() const { return GetTitAp(5); }
    void SetTitAp5(double v) { SetTitAp(5, v); }
    double TitAp6() const { return GetTitAp(6); }
    void SetTitAp6(double v) { SetTitAp(6, v); }
    double TitAp7() const { return GetTitAp(7); }
    void SetTitAp7(double v) { SetTitAp(7, v); }
    double TitAp8() const { return GetTitAp(8); }
    void SetTitAp8(double v) { SetTitAp(8, v); }
    double TitScale1() const { return GetTitScale(1); }
    void SetTitScale1(double v) { SetTitScale(1, v); }
    double TitScale2() const { return GetTitScale(2); }
    void SetTitScale2(double v) { SetTitScale(2, v); }
    double TitScale3() const { return GetTitScale(3); }
    void SetTitScale3(double v) { SetTitScale(3, v); }
    double TitScale4() const { return GetTitScale(4); }
    void SetTitScale4(double v) { SetTitScale(4, v); }
    double TitScale5() const { return GetTitScale(5); }
    void SetTitScale5(double v) { SetTitScale(5, v); }
    double TitScale6() const { return GetTitScale(6); }
    void SetTitScale6(double v) { SetTitScale(6, v); }
    double TitScale7() const { return GetTitScale(7); }
    void SetTitScale7(double v) { SetTitScale(7, v); }
    double TitScale8() const { return GetTitScale(8); }
    void SetTitScale8(double v) { SetTitScale(8, v); }

private:
    quint32 m_header;
    quint32 m_recvTimeout;
    quint32 m_linkTimeout;
    quint32 m_linkStateIecAddr;
    bool m_linkStateIecAddrIsSet;
    quint32 m_titIecAddr;
    // One slot per channel. The accessors take the channel number 1..8, not the array index.
    std::array<double, kChannelCount> m_titAp;
    std::array<double, kChannelCount> m_titScale;
};

// Typed collection of devices; it adds only its own class info to TCollectionOf.
class TIcpDevices : public TCollectionOf<TIcpDevice>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

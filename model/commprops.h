/*
 * Declares the serial-port settings of a controller: byte-sized enums for each choice, a bit set
 * of options, and TCommProps, which holds one of each plus the redirect address. Its plain getters
 * and setters are what the program uses. staticClassInfo exposes the same fields to streaming.
 */
#pragma once

#include "model/persistent.h"

// Values are numbered from 0 in the order written, and each fits in a byte.
enum TBaudRate : quint8 { br300, br600, br1200, br2400, br4800, br9600, br19200, br38400, br57600, br115200, br230400 };
enum TBitCount : quint8 { btc7, btc8 };
enum TStopBits : quint8 { sbOne, sbTwo };
enum TCommParity : quint8 { cpNone, cpEven, cpOdd };
enum TFlowCtl : quint8 { fwcNone, fwcXonXoff, fwcHardware };
enum TCommOption : quint8 { copHalfDuplex, copSync, copUnterm, copRedirect, copMaster };
// Set of TCommOption: bit i stands for element i.
using TCommOptions = quint8;

// Serial port settings of a controller.
class TCommProps : public TPersistent
{
public:
    // The fields below have no initializers, so calling SetDefaults here is the only thing that
    // gives a new object defined values.
    TCommProps() { SetDefaults(); }

    static const TClassInfo& staticClassInfo();
    // Through this override a caller holding only a TPersistent reference gets the TCommProps
    // description.
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    void SetDefaults();

    TBaudRate BaudRate() const { return m_baudRate; }
    void SetBaudRate(TBaudRate v) { m_baudRate = v; }
    TBitCount BitCount() const { return m_bitCount; }
    void SetBitCount(TBitCount v) { m_bitCount = v; }
    TStopBits StopBits() const { return m_stopBits; }
    void SetStopBits(TStopBits v) { m_stopBits = v; }
    TCommParity Parity() const { return m_parity; }
    void SetParity(TCommParity v) { m_parity = v; }
    TFlowCtl FlowCtl() const { return m_flowCtl; }
    void SetFlowCtl(TFlowCtl v) { m_flowCtl = v; }
    TCommOptions Options() const { return m_options; }
    // Takes the whole set as a bit mask. copSync and copMaster together are bits 1 and 4, which is
    // 0x12.
    void SetOptions(TCommOptions v) { m_options = v; }
    bool Redirect() const { return m_redirect; }
    void SetRedirect(bool v) { m_redirect = v; }
    QString RedirectIP() const { return m_redirectIP; }
    void SetRedirectIP(const QString& v) { m_redirectIP = v; }
    quint16 RedirectPort() const { return m_redirectPort; }
    void SetRedirectPort(quint16 v) { m_redirectPort = v; }

private:
    // These members are left uninitialized on purpose; the constructor relies on SetDefaults to
    // fill them.
    TBaudRate m_baudRate;
    TBitCount m_bitCount;
    TStopBits m_stopBits;
    TCommParity m_parity;
    TFlowCtl m_flowCtl;
    TCommOptions m_options;
    bool m_redirect;
    QString m_redirectIP;
    quint16 m_redirectPort;
};

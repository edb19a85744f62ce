/*
 * Declares a controller parameter set as a collection item and its typed list. Each set holds its
 * name, serial-port and modem settings by value, plus five port numbers. The const and non-const
 * accessors give read or in-place access to the nested settings. The setters copy another object
 * into the member through Assign instead of replacing it.
 */
#pragma once

#include "model/commprops.h"
#include "model/modemprops.h"
#include "model/persistent.h"

// A named set of controller parameters. The program never creates one: sets
// come only from a loaded document and are saved back unchanged.
class TControllerParameters : public TCollectionItem
{
public:
    // An item is always created with the collection it belongs to, which is passed on to
    // TCollectionItem.
    explicit TControllerParameters(TCollection* collection) : TCollectionItem(collection) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    const QString& Name() const { return m_name; }
    void SetName(const QString& v) { m_name = v; }
    // The non-const reference lets a caller edit the nested settings in place.
    TCommProps& CommPort() { return m_commPort; }
    const TCommProps& CommPort() const { return m_commPort; }
    // Assign copies into the existing member, so references already handed out by CommPort() stay
    // valid.
    void SetCommPort(const TCommProps& v) { m_commPort.Assign(v); }
    TModemProps& Modem() { return m_modem; }
    const TModemProps& Modem() const { return m_modem; }
    void SetModem(const TModemProps& v) { m_modem.Assign(v); }
    quint16 SourcePort() const { return m_sourcePort; }
    void SetSourcePort(quint16 v) { m_sourcePort = v; }
    quint16 ModemPort() const { return m_modemPort; }
    void SetModemPort(quint16 v) { m_modemPort = v; }
    quint16 InputPort() const { return m_inputPort; }
    void SetInputPort(quint16 v) { m_inputPort = v; }
    quint16 OutputPort() const { return m_outputPort; }
    void SetOutputPort(quint16 v) { m_outputPort = v; }
    quint16 DataPort() const { return m_dataPort; }
    void SetDataPort(quint16 v) { m_dataPort = v; }

private:
    QString m_name;
    TCommProps m_commPort;
    TModemProps m_modem;
    // Port numbers start at 0 until a loaded document sets them.
    quint16 m_sourcePort = 0;
    quint16 m_modemPort = 0;
    quint16 m_inputPort = 0;
    quint16 m_outputPort = 0;
    quint16 m_dataPort = 0;
};

// TCollectionOf keeps this list to TControllerParameters items only.
class TControllerParametersList : public TCollectionOf<TControllerParameters>
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
};

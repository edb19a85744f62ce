#pragma once

#include "model/aist.h"
#include "model/commprops.h"
#include "model/conversions.h"
#include "model/granit.h"
#include "model/icp.h"
#include "model/iecaddressmap.h"
#include "model/iecclients.h"
#include "model/kompas.h"
#include "model/konus.h"
#include "model/modbus.h"
#include "model/modbustcp.h"
#include "model/modemprops.h"
#include "model/persistent.h"
#include "model/servers.h"
#include "model/subscribers.h"
#include "model/tervixmodel.h"
#include "model/tk113.h"
#include "model/tm512.h"
#include "model/tm800a.h"

#include <QStringList>

class TBinaryWriter;
class TControllerIndex;
class TDataFile;
class TDownloadedParams;
class TTervixCollection;
class TTervixDoc;

// One controller of the document: its core settings and one owned block per
// protocol. Blocks are created with the controller and never replaced; their
// setters copy into them.
class TTervix : public TCollectionItem
{
public:
    explicit TTervix(TCollection* collection);

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    void ClearDebug();
    // The code the controller reports for its model ("X1", "X2", "X5", "X9"), empty when unknown.
    QString GetModelCode() const;

    TTervixCollection* Tervixs() const;
    // The document whose controller list holds this controller; null for a free-standing list.
    TTervixDoc* GetDocument() const;

    // The parameter files, numbered in archive order.
    int GetParamFileCount() const;
    // Appends file number `index` to `stream` and names it; outside the numbered list the name is empty
    // and nothing is written. A writer's failure comes out as Exception with the file's prefix, and what
    // it wrote before failing stays in `stream`. `oldFormat` picks the variants older firmware reads.
    // Not const: granit.dat brings the Granit devices in line with what it writes (see WriteGranitDat).
    void GetParamFile(int index, QString& fileName, bool oldFormat, TBinaryWriter& stream);
    // Imports every file the controller sent back, each on its own. A file its reader refuses is logged and
    // changes nothing; the next one is still imported. A value only a writer refuses is taken, and the
    // writer refuses it when the files are next written. `log` may be null.
    void LoadDownloadedParams(TDownloadedParams& params, QStringList* log);
    // Appends the COB archive of every parameter file to `stream`, or nothing when a writer fails. Changes
    // the model as GetParamFile does. `controllers` are those of the document, for the symbolic sources of
    // client.dat; when null, they are indexed for this archive alone.
    void SaveParamArchive(TBinaryWriter& stream, bool oldFormat,
                          const TControllerIndex* controllers = nullptr);

    void WriteCommonDat(TBinaryWriter& stream) const;
    void ReadCommonDat(TDataFile& file);
    void WriteCommDat(TBinaryWriter& stream) const;
    void ReadCommDat(TDataFile& file);
    void WriteModemDat(TBinaryWriter& stream, quint16 version) const;
    void ReadModemDat(TDataFile& file);
    void WriteDebugDat(TBinaryWriter& stream) const;
    void ReadDebugDat(TDataFile& file);

    // subscr.dat: the subscribers that are not disabled.
    void WriteSubscrDat(TBinaryWriter& stream) const;
    void ReadSubscrDat(TDataFile& file);

    // modbus.dat: the Modbus RTU devices that are not disabled.
    void WriteModbusDat(TBinaryWriter& stream) const;
    void ReadModbusDat(TDataFile& file);

    // kompas.dat in `version` (the current one or the one old firmware reads); the sections after the
    // device records each come with the version that brought them.
    void WriteKompasDat(TBinaryWriter& stream, quint16 version) const;
    void WriteKompasQueryPeriod(TBinaryWriter& stream) const;
    void WriteKompasKpnuSection(TBinaryWriter& stream) const;
    void WriteKompasMtsSection(TBinaryWriter& stream) const;
    void ReadKompasDat(TDataFile& file);

    // aist.dat: version 2 gives the old firmware's layout, any other the current layout in that version.
    void WriteAistDat(TBinaryWriter& stream, quint16 version) const;
    void WriteAistDatCurrent(TBinaryWriter& stream, quint16 version) const;
    void WriteAistDatOld(TBinaryWriter& stream) const;
    // Reads the current layout only.
    void ReadAistDat(TDataFile& file);

    // granit.dat carries the master-side Granit devices. Writing it also changes the model: retranslation
    // devices, and every device while polling is off for all, get queries disabled and meander query and
    // listen-only mode switched off.
    void WriteGranitDat(TBinaryWriter& stream);
    void ReadGranitDat(TDataFile& file);
    // grankp.dat carries the KP-side Granit devices.
    void WriteGranKpDat(TBinaryWriter& stream) const;
    void ReadGranKpDat(TDataFile& file);

    void WriteTk113Dat(TBinaryWriter& stream) const;
    void ReadTk113Dat(TDataFile& file);

    void WriteKonusDat(TBinaryWriter& stream) const;
    void ReadKonusDat(TDataFile& file);
    void WriteKonPuDat(TBinaryWriter& stream) const;
    void ReadKonPuDat(TDataFile& file);

    // tm800a.dat and tm512.dat carry only the first device of their list, icp.dat every module.
    void WriteTm800aDat(TBinaryWriter& stream) const;
    void ReadTm800aDat(TDataFile& file);
    void WriteTm512Dat(TBinaryWriter& stream) const;
    void ReadTm512Dat(TDataFile& file);
    void WriteIcpDat(TBinaryWriter& stream) const;
    void ReadIcpDat(TDataFile& file);

    // client.dat into `dataStream` and its companion client.map into `mapStream`, written together because
    // client.dat points into client.map. Symbolic sources are resolved against the other controllers of
    // the document, through `controllers` when given (see SaveParamArchive); the messages carry no file
    // prefix.
    void WriteClientFiles(TBinaryWriter& dataStream, TBinaryWriter& mapStream,
                          const TControllerIndex* controllers = nullptr) const;
    // `mapFile` may be null: a file without map subscriptions needs none.
    void ReadClientFiles(TDataFile& dataFile, TDataFile* mapFile);

    const QString& Name() const { return m_name; }
    void SetName(const QString& v) { m_name = v; }
    const QString& SourceIP() const { return m_sourceIP; }
    void SetSourceIP(const QString& v) { m_sourceIP = v; }
    bool Debug() const { return m_debug; }
    void SetDebug(bool v) { m_debug = v; }
    const QString& DebugIP() const { return m_debugIP; }
    void SetDebugIP(const QString& v) { m_debugIP = v; }
    quint16 DebugPort() const { return m_debugPort; }
    void SetDebugPort(quint16 v) { m_debugPort = v; }
    const QString& ServersList() const { return m_serversList; }
    void SetServersList(const QString& v) { m_serversList = v; }
    TTervixModel Model() const { return m_model; }
    void SetModel(TTervixModel v) { m_model = v; }
    bool DynSyslogConfigured() const { return m_dynSyslogConfigured; }
    void SetDynSyslogConfigured(bool v) { m_dynSyslogConfigured = v; }
    const QString& DynDebugIP() const { return m_dynDebugIP; }
    void SetDynDebugIP(const QString& v) { m_dynDebugIP = v; }
    quint16 DynDebugPort() const { return m_dynDebugPort; }
    void SetDynDebugPort(quint16 v) { m_dynDebugPort = v; }
    bool UseOldVersionParam() const { return m_useOldVersionParam; }
    void SetUseOldVersionParam(bool v) { m_useOldVersionParam = v; }
    bool IgnoreAnswerIP() const { return m_ignoreAnswerIP; }
    void SetIgnoreAnswerIP(bool v) { m_ignoreAnswerIP = v; }

    // Run time only: the controller answered the last cycle of the online watch.
    bool Online() const { return m_online; }
    void SetOnline(bool v) { m_online = v; }

    TSubscribers& Subscribers() { return m_subscribers; }
    const TSubscribers& Subscribers() const { return m_subscribers; }
    void SetSubscribers(const TSubscribers& v) { m_subscribers.Assign(v); }
    TIECAddressMap& IecAddressMap() { return m_iecAddressMap; }
    const TIECAddressMap& IecAddressMap() const { return m_iecAddressMap; }
    void SetIecAddressMap(const TIECAddressMap& v) { m_iecAddressMap.Assign(v); }
    TCommProps& CommPort() { return m_commPort; }
    const TCommProps& CommPort() const { return m_commPort; }
    void SetCommPort(const TCommProps& v) { m_commPort.Assign(v); }
    TModemProps& Modem() { return m_modem; }
    const TModemProps& Modem() const { return m_modem; }
    void SetModem(const TModemProps& v) { m_modem.Assign(v); }
    TKompasProps& Kompas() { return m_kompas; }
    const TKompasProps& Kompas() const { return m_kompas; }
    void SetKompas(const TKompasProps& v) { m_kompas.Assign(v); }
    TServers& Servers() { return m_servers; }
    const TServers& Servers() const { return m_servers; }
    void SetServers(const TServers& v) { m_servers.Assign(v); }
    TModbus& Modbus() { return m_modbus; }
    const TModbus& Modbus() const { return m_modbus; }
    void SetModbus(const TModbus& v) { m_modbus.Assign(v); }
    TAist& Aist() { return m_aist; }
    const TAist& Aist() const { return m_aist; }
    void SetAist(const TAist& v) { m_aist.Assign(v); }
    TIecClients& IecClients() { return m_iecClients; }
    const TIecClients& IecClients() const { return m_iecClients; }
    void SetIecClients(const TIecClients& v) { m_iecClients.Assign(v); }
    TGranitClients& GranitClients() { return m_granitClients; }
    const TGranitClients& GranitClients() const { return m_granitClients; }
    void SetGranitClients(const TGranitClients& v) { m_granitClients.Assign(v); }
    TTK113& TK113() { return m_tk113; }
    const TTK113& TK113() const { return m_tk113; }
    void SetTK113(const TTK113& v) { m_tk113.Assign(v); }
    TKonusDevices& KonusDevices() { return m_konusDevices; }
    const TKonusDevices& KonusDevices() const { return m_konusDevices; }
    void SetKonusDevices(const TKonusDevices& v) { m_konusDevices.Assign(v); }
    TKonusPuPu& KonusPuPu() { return m_konusPuPu; }
    const TKonusPuPu& KonusPuPu() const { return m_konusPuPu; }
    void SetKonusPuPu(const TKonusPuPu& v) { m_konusPuPu.Assign(v); }
    TTM800ADevices& Tm800aDevices() { return m_tm800aDevices; }
    const TTM800ADevices& Tm800aDevices() const { return m_tm800aDevices; }
    void SetTm800aDevices(const TTM800ADevices& v) { m_tm800aDevices.Assign(v); }
    TTM512Devices& Tm512Devices() { return m_tm512Devices; }
    const TTM512Devices& Tm512Devices() const { return m_tm512Devices; }
    void SetTm512Devices(const TTM512Devices& v) { m_tm512Devices.Assign(v); }
    TIcpDevices& IcpDevices() { return m_icpDevices; }
    const TIcpDevices& IcpDevices() const { return m_icpDevices; }
    void SetIcpDevices(const TIcpDevices& v) { m_icpDevices.Assign(v); }
    TModbusTCPDevices& ModbusTCPDevices() { return m_modbusTCPDevices; }
    const TModbusTCPDevices& ModbusTCPDevices() const { return m_modbusTCPDevices; }
    void SetModbusTCPDevices(const TModbusTCPDevices& v) { m_modbusTCPDevices.Assign(v); }
    TChannelConvTable& ServerChannelConv() { return m_serverChannelConv; }
    const TChannelConvTable& ServerChannelConv() const { return m_serverChannelConv; }
    void SetServerChannelConv(const TChannelConvTable& v) { m_serverChannelConv.Assign(v); }
    TConversionList& ServerConversions() { return m_serverConversions; }
    const TConversionList& ServerConversions() const { return m_serverConversions; }
    void SetServerConversions(const TConversionList& v) { m_serverConversions.Assign(v); }

private:
    QString m_name;
    QString m_sourceIP;
    TSubscribers m_subscribers;
    TIECAddressMap m_iecAddressMap;
    TCommProps m_commPort;
    TModemProps m_modem;
    TKompasProps m_kompas;
    bool m_debug = false;
    QString m_debugIP;
    quint16 m_debugPort = 0;
    TServers m_servers;
    QString m_serversList;
    TModbus m_modbus;
    TTervixModel m_model = TervixModel3;
    TAist m_aist;
    TIecClients m_iecClients;
    TGranitClients m_granitClients;
    TTK113 m_tk113;
    TKonusDevices m_konusDevices;
    TKonusPuPu m_konusPuPu;
    TTM800ADevices m_tm800aDevices;
    TTM512Devices m_tm512Devices;
    TIcpDevices m_icpDevices;
    TModbusTCPDevices m_modbusTCPDevices;
    bool m_dynSyslogConfigured = false;
    QString m_dynDebugIP;
    quint16 m_dynDebugPort = 0;
    TChannelConvTable m_serverChannelConv;
    TConversionList m_serverConversions;
    bool m_useOldVersionParam = false;
    bool m_ignoreAnswerIP = false;

    bool m_online = true;
};

// The controllers of a document, in the order of the tree.
class TTervixCollection : public TCollectionOf<TTervix>
{
public:
    explicit TTervixCollection(TPersistent* owner = nullptr) : m_owner(owner) {}

    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    // The document that holds the collection (not owned).
    TPersistent* Owner() const { return m_owner; }

    // The first controller whose name (its address when unnamed) equals the text ignoring case.
    TTervix* FindByName(const QString& name) const;
    // The n-th controller (from 0) whose address equals the text ignoring case.
    TTervix* FindByIP(const QString& ip, int n = 0) const;

private:
    TPersistent* m_owner;
};

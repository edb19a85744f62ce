#pragma once

#include "app/trxkinds.h"
#include "editor/collectionfolder.h"
#include "editor/folder.h"
#include "model/tervix.h"

#include <QString>

class TTervixDoc;

// A window that keeps pointers to controllers of its own (the online list, the target of a restart wait)
// drops them here: a controller folder tells its window before it frees its controller.
class TControllerObserver
{
public:
    virtual void ControllerDeleting(TTervix* controller) = 0;

protected:
    ~TControllerObserver() = default;
};

namespace trxfolders_detail {
// Frees a collection item, which takes it out of its collection.
void freeItem(TCollectionItem* item);
// Moves an item `delta` places among its siblings; a place outside the collection is ignored.
void moveItem(TCollectionItem* item, int delta);
// Whether moveItem would change the item's place: the place `delta` away is inside the collection.
bool canMoveItem(const TCollectionItem* item, int delta);

// One `Folder` per item of a collection, in collection order.
template <class Folder, class Collection> void addItemFolders(TCustomFolder* parent, Collection& items)
{
    for (int i = 0; i < items.Count(); ++i)
        NewFolder<Folder>(parent, items.Items(i));
}
} // namespace trxfolders_detail

// A folder that shows one model object of a controller. The object is not the folder's: it belongs to the
// document, and the folder is rebuilt whenever the document changes underneath it.
template <class T> class TTrxFolderOf : public TFolder
{
public:
    TTrxFolderOf(TCustomFolder* parent, int kind, T* data) : TFolder(parent, kind), m_data(data) {}

    T* Data() const { return m_data; }
    TPersistent* DataObject() const override { return m_data; }

private:
    T* m_data;
};

// A folder over one item of a collection; deleting the folder frees the item first.
template <class T> class TTrxItemFolder : public TTrxFolderOf<T>
{
public:
    using TTrxFolderOf<T>::TTrxFolderOf;

    bool CanDelete() const override { return true; }
    void Delete() override
    {
        // The object goes first: when freeing it fails, the folder stays in the tree.
        trxfolders_detail::freeItem(this->Data());
        TFolder::Delete();
    }
};

// An item whose place among its siblings the user changes with up and down: the document's order is the
// order of the tree.
template <class T> class TTrxOrderedFolder : public TTrxItemFolder<T>
{
public:
    using TTrxItemFolder<T>::TTrxItemFolder;

    void MoveItem(int delta) override { trxfolders_detail::moveItem(this->Data(), delta); }
    bool CanMoveItem(int delta) const override { return trxfolders_detail::canMoveItem(this->Data(), delta); }
};

// A folder of a fixed kind over one block of a controller, with nothing below it.
template <class T, int Kind> class TTrxLeafFolder : public TTrxFolderOf<T>
{
public:
    TTrxLeafFolder(TCustomFolder* parent, T* data) : TTrxFolderOf<T>(parent, Kind, data) {}

    bool HasSubfolders() const override { return false; }
};

// A device of a device list, captioned with the device's display name.
template <class Device, int Kind> class TTrxDeviceFolder : public TTrxItemFolder<Device>
{
public:
    TTrxDeviceFolder(TCustomFolder* parent, Device* data) : TTrxItemFolder<Device>(parent, Kind, data) {}

    QString GetCaption() const override { return this->Data()->DisplayName(); }
    bool HasSubfolders() const override { return false; }
};

// A folder over a device list of a controller: it offers to expand while the list has devices.
template <class Devices, int Kind> class TTrxDevicesFolder : public TTrxFolderOf<Devices>
{
public:
    TTrxDevicesFolder(TCustomFolder* parent, Devices* data) : TTrxFolderOf<Devices>(parent, Kind, data) {}

    bool HasSubfolders() const override { return this->Data()->Count() > 0; }
};

// A device list whose devices all show in one folder class, in list order.
template <class Devices, int Kind, class DeviceFolder>
class TTrxListFolder : public TTrxDevicesFolder<Devices, Kind>
{
public:
    using TTrxDevicesFolder<Devices, Kind>::TTrxDevicesFolder;

    void LoadSubfolders() override
    {
        TTrxDevicesFolder<Devices, Kind>::LoadSubfolders();
        trxfolders_detail::addItemFolders<DeviceFolder>(this, *this->Data());
    }
};

// "Контроллеры": one folder per controller of the document, in document order.
class TTrxCommonFolder : public TRootFolder
{
public:
    TTrxCommonFolder(TConfigFrame* frame, TTervixDoc* document);

    TTervixDoc* Document() const { return m_document; }

    void LoadSubfolders() override;

private:
    TTervixDoc* m_document;
};

class TTervixFolder : public TTrxOrderedFolder<TTervix>
{
public:
    TTervixFolder(TCustomFolder* parent, TTervix* controller);

    QString GetCaption() const override;
    QString GetColumnText(int id) const override;
    void LoadSubfolders() override;
    void Delete() override;
};

// An IEC device: its row shows the address and the port it talks to on the network.
class TIecDeviceFolder : public TCollectionItemFolder
{
public:
    TIecDeviceFolder(TCustomFolder* parent, TCollectionItem* device);
    QString GetColumnText(int id) const override;
};

// "Устройства МЭК 60870": the plain list of a controller's IEC devices, each in an IEC device folder.
class TIecRootFolder : public TCollectionFolder
{
public:
    TIecRootFolder(TCustomFolder* parent, TIecClients* devices);
    TCustomFolder* CreateItemFolder(TCollectionItem* item) override;
};

class TTrxCommFolder : public TTrxLeafFolder<TCommProps, TrxKind::CommPort>
{
public:
    using TTrxLeafFolder::TTrxLeafFolder;
};

class TModemFolder : public TTrxLeafFolder<TModemProps, TrxKind::Modem>
{
public:
    using TTrxLeafFolder::TTrxLeafFolder;
};

// "Подписчики данных" of a controller.
class TTrxSubscrRootFolder : public TTrxFolderOf<TTervix>
{
public:
    TTrxSubscrRootFolder(TCustomFolder* parent, TTervix* controller);
    bool HasSubfolders() const override;
    void LoadSubfolders() override;
};

class TSubscriberFolder : public TTrxItemFolder<TSubscriber>
{
public:
    TSubscriberFolder(TCustomFolder* parent, TSubscriber* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override;
    QString GetColumnText(int id) const override;
    void LoadSubfolders() override;
    bool CanRename() const override { return true; }
    void Rename(const QString& newName) override;
};

class TSubscriptionFolder : public TTrxItemFolder<TSubscription>
{
public:
    TSubscriptionFolder(TCustomFolder* parent, TSubscription* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
    QString GetColumnText(int id) const override;
};

// "Поставщики данных" of a controller: the signal list, the conversions, then one folder per server.
class TServerGroupFolder : public TTrxFolderOf<TTervix>
{
public:
    TServerGroupFolder(TCustomFolder* parent, TTervix* controller);
    bool HasSubfolders() const override { return true; }
    void LoadSubfolders() override;
};

// An entry of "Поставщики данных" that is no server: its row shows its caption under the address.
template <int Kind> class TServerGroupEntryFolder : public TTrxLeafFolder<TTervix, Kind>
{
public:
    using TTrxLeafFolder<TTervix, Kind>::TTrxLeafFolder;

    QString GetColumnText(int id) const override
    {
        return id == TrxColumn::IP ? this->GetCaption() : TTrxLeafFolder<TTervix, Kind>::GetColumnText(id);
    }
};

class TServersListFolder : public TServerGroupEntryFolder<TrxKind::ServersList>
{
public:
    using TServerGroupEntryFolder::TServerGroupEntryFolder;
};

class TServerConvFolder : public TServerGroupEntryFolder<TrxKind::ServerConv>
{
public:
    using TServerGroupEntryFolder::TServerGroupEntryFolder;
};

class TServerFolder : public TTrxItemFolder<TServer>
{
public:
    TServerFolder(TCustomFolder* parent, TServer* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override;
    QString GetColumnText(int id) const override;
    void LoadSubfolders() override;
};

class TClientSubscrFolder : public TTrxItemFolder<TClientSubscr>
{
public:
    TClientSubscrFolder(TCustomFolder* parent, TClientSubscr* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
    QString GetColumnText(int id) const override;
};

// "Устройства КП": the KOMPAS TM 1.1 devices of a controller.
class TTrxKompasRoot : public TTrxFolderOf<TTervix>
{
public:
    TTrxKompasRoot(TCustomFolder* parent, TTervix* controller);
    bool HasSubfolders() const override;
    void LoadSubfolders() override;
};

class TKompasDeviceFolder : public TTrxOrderedFolder<TKompasDevice>
{
public:
    TKompasDeviceFolder(TCustomFolder* parent, TKompasDevice* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
    QString GetColumnText(int id) const override;
};

class TModbusDeviceFolder : public TTrxItemFolder<TModbusDevice>
{
public:
    TModbusDeviceFolder(TCustomFolder* parent, TModbusDevice* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override;
    QString GetColumnText(int id) const override;
    void LoadSubfolders() override;
};

class TModbusSubscriptionFolder : public TTrxItemFolder<TModbusSubscription>
{
public:
    TModbusSubscriptionFolder(TCustomFolder* parent, TModbusSubscription* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
    QString GetColumnText(int id) const override;
};

class TAistFolder : public TTrxLeafFolder<TTervix, TrxKind::Aist>
{
public:
    using TTrxLeafFolder::TTrxLeafFolder;
};

// A Granit device of either side.
class TGranitClientFolder : public TTrxOrderedFolder<TGranitClient>
{
public:
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
    QString GetColumnText(int id) const override;

protected:
    TGranitClientFolder(TCustomFolder* parent, int kind, TGranitClient* data);
};

class TGranitPUFolder : public TGranitClientFolder
{
public:
    TGranitPUFolder(TCustomFolder* parent, TGranitClient* data);
};

class TGranitKPFolder : public TGranitClientFolder
{
public:
    TGranitKPFolder(TCustomFolder* parent, TGranitClient* data);
};

// "Устройства ГРАНИТ": both sides in one list, each device in the folder class of its side.
class TGranitFolder : public TTrxDevicesFolder<TGranitClients, TrxKind::GranitRoot>
{
public:
    using TTrxDevicesFolder::TTrxDevicesFolder;
    void LoadSubfolders() override;
};

class TTK113Folder : public TTrxLeafFolder<TTK113, TrxKind::TK113>
{
public:
    using TTrxLeafFolder::TTrxLeafFolder;
};

class TKonusPuFolder : public TTrxOrderedFolder<TKonus>
{
public:
    TKonusPuFolder(TCustomFolder* parent, TKonus* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
};

class TKonusRootFolder : public TTrxListFolder<TKonusDevices, TrxKind::KonusRoot, TKonusPuFolder>
{
public:
    using TTrxListFolder::TTrxListFolder;
};

class TKonusPuPuFolder : public TTrxLeafFolder<TKonusPuPu, TrxKind::KonusPuPu>
{
public:
    using TTrxLeafFolder::TTrxLeafFolder;
    QString GetCaption() const override;
};

class TTM800ADeviceFolder : public TTrxDeviceFolder<TTM800ADevice, TrxKind::TM800ADevice>
{
public:
    using TTrxDeviceFolder::TTrxDeviceFolder;
};

class TTM800AFolder : public TTrxListFolder<TTM800ADevices, TrxKind::TM800ARoot, TTM800ADeviceFolder>
{
public:
    using TTrxListFolder::TTrxListFolder;
};

class TTM512DeviceFolder : public TTrxDeviceFolder<TTM512Device, TrxKind::TM512Device>
{
public:
    using TTrxDeviceFolder::TTrxDeviceFolder;
};

class TTM512Folder : public TTrxListFolder<TTM512Devices, TrxKind::TM512Root, TTM512DeviceFolder>
{
public:
    using TTrxListFolder::TTrxListFolder;
};

class TIcpDeviceFolder : public TTrxDeviceFolder<TIcpDevice, TrxKind::IcpDevice>
{
public:
    using TTrxDeviceFolder::TTrxDeviceFolder;
};

class TIcpFolder : public TTrxListFolder<TIcpDevices, TrxKind::IcpRoot, TIcpDeviceFolder>
{
public:
    using TTrxListFolder::TTrxListFolder;
};

// The controller every controller command acts on: that of the current folder's own controller folder
// or of the nearest one above it; null without a current folder and on "Контроллеры".
TTervix* GetSelectedController(const TCustomFolder* current);

// A controller's caption: its name, else its address, else "Без адреса".
QString TervixCaption(const TTervix& controller);

// Whether a folder's text is drawn grey: an offline controller, a disabled subscriber, a disabled KOMPAS
// device or a disabled Modbus device.
bool IsFolderDimmed(const TCustomFolder* folder);

// Adds the editor's generic collection folder over `collection` (of `kind`, its items of `itemKind`) as
// the next child of a controller folder: the Modbus TCP devices (33, items 34).
void addCollectionFolder(TTervixFolder* controllerFolder, TCollection& collection, int kind, int itemKind);

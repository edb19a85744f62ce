#pragma once

#include "app/trxkinds.h"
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
} // namespace trxfolders_detail

// A folder that shows one model object of a controller. The object is not the folder's: it belongs to the
// document, and the folder is rebuilt whenever the document changes underneath it.
template <class T> class TTrxFolderOf : public TFolder
{
public:
    TTrxFolderOf(TCustomFolder* parent, int kind, T* data) : TFolder(parent, kind), m_data(data) {}

    T* Data() const { return m_data; }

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

protected:
    void moveData(int delta) { trxfolders_detail::moveItem(this->Data(), delta); }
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

class TTervixFolder : public TTrxItemFolder<TTervix>
{
public:
    TTervixFolder(TCustomFolder* parent, TTervix* controller);

    QString GetCaption() const override;
    QString GetColumnText(int id) const override;
    void LoadSubfolders() override;
    void Delete() override;
    void MoveItem(int delta) override;
};

class TTrxCommFolder : public TTrxFolderOf<TCommProps>
{
public:
    TTrxCommFolder(TCustomFolder* parent, TCommProps* data);
    bool HasSubfolders() const override { return false; }
};

class TModemFolder : public TTrxFolderOf<TModemProps>
{
public:
    TModemFolder(TCustomFolder* parent, TModemProps* data);
    bool HasSubfolders() const override { return false; }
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

class TServersListFolder : public TTrxFolderOf<TTervix>
{
public:
    TServersListFolder(TCustomFolder* parent, TTervix* controller);
    bool HasSubfolders() const override { return false; }
};

class TServerConvFolder : public TTrxFolderOf<TTervix>
{
public:
    TServerConvFolder(TCustomFolder* parent, TTervix* controller);
    bool HasSubfolders() const override { return false; }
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

class TKompasDeviceFolder : public TTrxItemFolder<TKompasDevice>
{
public:
    TKompasDeviceFolder(TCustomFolder* parent, TKompasDevice* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
    QString GetColumnText(int id) const override;
    void MoveItem(int delta) override;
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

class TAistFolder : public TTrxFolderOf<TTervix>
{
public:
    TAistFolder(TCustomFolder* parent, TTervix* controller);
    bool HasSubfolders() const override { return false; }
};

// "Устройства ГРАНИТ": both sides in one list, each device in the folder class of its side.
class TGranitFolder : public TTrxFolderOf<TGranitClients>
{
public:
    TGranitFolder(TCustomFolder* parent, TGranitClients* data);
    bool HasSubfolders() const override;
    void LoadSubfolders() override;
};

// A Granit device of either side.
class TGranitClientFolder : public TTrxItemFolder<TGranitClient>
{
public:
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
    QString GetColumnText(int id) const override;
    void MoveItem(int delta) override;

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

class TTK113Folder : public TTrxFolderOf<TTK113>
{
public:
    TTK113Folder(TCustomFolder* parent, TTK113* data);
    bool HasSubfolders() const override { return false; }
};

class TKonusRootFolder : public TTrxFolderOf<TKonusDevices>
{
public:
    TKonusRootFolder(TCustomFolder* parent, TKonusDevices* data);
    bool HasSubfolders() const override;
    void LoadSubfolders() override;
};

class TKonusPuFolder : public TTrxItemFolder<TKonus>
{
public:
    TKonusPuFolder(TCustomFolder* parent, TKonus* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
    void MoveItem(int delta) override;
};

class TKonusPuPuFolder : public TTrxFolderOf<TKonusPuPu>
{
public:
    TKonusPuPuFolder(TCustomFolder* parent, TKonusPuPu* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
};

class TTM800AFolder : public TTrxFolderOf<TTM800ADevices>
{
public:
    TTM800AFolder(TCustomFolder* parent, TTM800ADevices* data);
    bool HasSubfolders() const override;
    void LoadSubfolders() override;
};

class TTM800ADeviceFolder : public TTrxItemFolder<TTM800ADevice>
{
public:
    TTM800ADeviceFolder(TCustomFolder* parent, TTM800ADevice* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
};

class TTM512Folder : public TTrxFolderOf<TTM512Devices>
{
public:
    TTM512Folder(TCustomFolder* parent, TTM512Devices* data);
    bool HasSubfolders() const override;
    void LoadSubfolders() override;
};

class TTM512DeviceFolder : public TTrxItemFolder<TTM512Device>
{
public:
    TTM512DeviceFolder(TCustomFolder* parent, TTM512Device* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
};

class TIcpFolder : public TTrxFolderOf<TIcpDevices>
{
public:
    TIcpFolder(TCustomFolder* parent, TIcpDevices* data);
    bool HasSubfolders() const override;
    void LoadSubfolders() override;
};

class TIcpDeviceFolder : public TTrxItemFolder<TIcpDevice>
{
public:
    TIcpDeviceFolder(TCustomFolder* parent, TIcpDevice* data);
    QString GetCaption() const override;
    bool HasSubfolders() const override { return false; }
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
// the next child of a controller folder: the IEC devices (16, items 17) and the Modbus TCP devices (33,
// items 34).
void addCollectionFolder(TTervixFolder* controllerFolder, TCollection& collection, int kind, int itemKind);

#pragma once

// A window that hosts the controller folders over a document of its own, without the main window around
// them, and a document whose first controller has something in every block the tree shows.

#include "app/trxfolders.h"
#include "app/trxkinds.h"
#include "editor/configframe.h"
#include "model/document.h"

#include <gtest/gtest.h>

#include <vector>

class FolderFrame : public TConfigFrame, public TControllerObserver
{
public:
    ~FolderFrame() override
    {
        // The folders go before the document they show.
        CloseDocument();
    }

    void RegisterObjects() override { RegisterTrxObjects(*this); }
    void CreateRootFolders() override { AddRootFolder(NewFolder<TTrxCommonFolder>(this, &doc)); }
    void ControllerDeleting(TTervix* controller) override
    {
        deleting.push_back(controller);
        // Told while the controller is still in the document.
        stillInDocument.push_back(doc.Tervixs().IndexOf(controller) >= 0);
    }

    TTrxCommonFolder* root() const { return static_cast<TTrxCommonFolder*>(RootFolders().front()); }

    TTervixDoc doc;
    std::vector<TTervix*> deleting;
    std::vector<bool> stillInDocument;
};

// The children of a folder, loaded on demand.
inline const std::vector<TCustomFolder*>& childrenOf(TCustomFolder* folder)
{
    folder->SetSubfoldersLoaded(true);
    return folder->Subfolders();
}

inline TCustomFolder* childOf(TCustomFolder* folder, int index)
{
    return childrenOf(folder).at(size_t(index));
}

// The first child of the given kind, or null.
inline TCustomFolder* childOfKind(TCustomFolder* folder, int kind)
{
    for (TCustomFolder* child : childrenOf(folder)) {
        if (child->GetKind() == kind)
            return child;
    }
    return nullptr;
}

// Controller 0: "ПС Северная" at 10.0.0.1 with two subscribers, a server, KOMPAS, Granit, Konus, TM800A,
// TM512 and ICP devices. Controller 1: only an address, its KOMPAS driver listening. Controller 2: neither
// name nor address, its KOMPAS driver simulating.
inline void fillDocument(TTervixDoc& doc)
{
    TTervix* c = doc.Tervixs().Add();
    c->SetName(QStringLiteral("ПС Северная"));
    c->SetSourceIP(QStringLiteral("10.0.0.1"));

    TSubscriber* named = c->Subscribers().Add();
    named->SetName(QStringLiteral("Диспетчер"));
    named->SetIP(QStringLiteral("10.0.0.9"));
    named->SetPort(20000);
    TSubscription* wide = named->Subscriptions().Add();
    wide->SetStartingAddress(1);
    wide->SetCount(2048);
    TSubscription* last = named->Subscriptions().Add();
    last->SetStartingAddress(2147483647);
    last->SetCount(2);
    TSubscriber* unnamed = c->Subscribers().Add();
    unnamed->SetIP(QStringLiteral("10.0.0.5"));
    unnamed->SetPort(10000);
    unnamed->SetDisabled(true);

    TServer* server = c->Servers().Add();
    server->SetIP(QStringLiteral("192.168.1.2"));
    TClientSubscr* clientSubscr = server->Subscrs().Add();
    clientSubscr->SetStartingAddress(100);
    clientSubscr->SetCount(8);
    clientSubscr->SetTargetAddress(500);

    TKompasDevice* off = c->Kompas().Devices().Add();
    off->SetName(QString());
    off->SetAddress(5);
    off->SetDisabled(true);
    TKompasDevice* kp2 = c->Kompas().Devices().Add();
    kp2->SetName(QStringLiteral("КП-2"));
    kp2->SetAddress(7);

    for (bool slave : {false, true}) {
        TGranitClient* granit = c->GranitClients().Add();
        granit->SetSlave(slave);
        granit->SetDefaults();
        granit->SetAddress(slave ? 4 : 3);
    }
    for (int address : {7, 9})
        c->KonusDevices().Add()->SetKpAddr(quint8(address));
    c->Tm800aDevices().Add();
    c->Tm512Devices().Add();
    c->IcpDevices().Add();

    TTervix* addressOnly = doc.Tervixs().Add();
    addressOnly->SetSourceIP(QStringLiteral("10.0.0.2"));
    addressOnly->Kompas().SetMode(KompasModeListen);
    addressOnly->Kompas().Devices().Add()->SetAddress(5);
    addressOnly->Kompas().Devices().Items(0)->SetName(QString());

    TTervix* bare = doc.Tervixs().Add();
    bare->Kompas().SetMode(KompasModeSimulate);
    bare->Kompas().Devices().Add()->SetAddress(5);
    bare->Kompas().Devices().Items(0)->SetName(QString());
}

// A test on the controller folders over the filled document, shown from the start.
class FilledFolderFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillDocument(frame.doc);
        frame.Init();
        frame.ShowDocument();
    }

    TCustomFolder* controllerFolder(int index) { return childOf(frame.root(), index); }
    TTervix* controller(int index) { return frame.doc.Tervixs().Items(index); }

    FolderFrame frame;
};

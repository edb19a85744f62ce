/*
 * Tests the IEC-101/104 client model. It checks the shared list settings and per-client defaults,
 * and where each Boolean property lands in one of three flag words. It also covers the Slave role
 * bits, two-bit packing of the four field sizes, and the display name for each role and link. Last
 * come the copy rules of Assign for a client, for the client list and for queue parameters.
 * Booleans are observed through FlagWordA, FlagWordB and FlagWordC, so tests read those words to
 * see what a setter changed.
 */
#include "model/iecclients.h"
#include "model/sysutils.h"
#include "support/modelfill.h"
#include "support/propertylisting.h"

#include <gtest/gtest.h>

#include <array>

TEST(IecClientModel, NewClientListsItsPropertiesInDocumentOrder)
{
    TIecClients clients;
    EXPECT_EQ(listProperties(clients), lines({
                                           "SimpleMode bool False",
                                           "ActivePeriod u32 0",
                                           "PassivePeriod u32 0",
                                           "PauseTime u32 0",
                                           "TuWorkTime u32 3000",
                                       }));
    // A new client starts with Map, QueueParams and MapMasterOut empty, listed as obj <0>.
    const TIecClient* client = clients.Add();
    EXPECT_EQ(listProperties(*client), lines({
                                           "Slave bool False",
                                           "Lan bool True",
                                           "Addr s32 1",
                                           "IO s32 0",
                                           "Timeo s32 5000",
                                           "Retries s32 3",
                                           "IP str '255.255.255.255'",
                                           "Port u16 2404",
                                           "IPReserve str ''",
                                           "PortReserve u16 0",
                                           "UseIPReserve bool False",
                                           "Map obj <0>",
                                           "FldCmn s32 1",
                                           "FldObj s32 2",
                                           "FldCot s32 1",
                                           "FldLnk s32 1",
                                           "PerRefr u32 300000",
                                           "PerRefrCounter u32 3600000",
                                           "TimeFmt s32 0",
                                           "AddrState u32 0",
                                           "AddrDgm u32 0",
                                           "AddrErr u32 0",
                                           "PeriodicalyPoll bool False",
                                           "CounterPeriodicalyPoll bool False",
                                           "SuspendwoReply bool False",
                                           "SuspendTime u32 0",
                                           "QueueParams obj <0>",
                                           "EnableMasterData bool False",
                                           "MapMasterOut obj <0>",
                                           "IecMaxSendK u8 12",
                                           "IecMaxReceiveW u8 8",
                                           "IecConnectionWait u8 10",
                                           "IecTestTime u8 15",
                                           "IecAckReceiveTimeout u8 30",
                                           "IecAckSendTime u32 10000",
                                           "UseStopIec101 bool False",
                                           "Iec104ForceSendAck bool False",
                                           "StopIec104ByAIST bool False",
                                           "StopOn104Offline bool False",
                                           "StopIec104ByTK113 bool False",
                                           "StopIec104ByTM800A bool False",
                                           "GenerateTS bool False",
                                           "GenTSAddr u32 7002",
                                           "GenTSVal u8 1",
                                           "GenTSPause u32 20000",
                                           "GenerateReserveTS bool False",
                                           "GenReserveTSAddr u32 7003",
                                           "GenReserveTSVal u8 1",
                                           "GenReserveTSPause u32 20000",
                                           "PollOnControllerStart bool True",
                                           "PollOnConnect bool False",
                                           "TransparentPoll bool True",
                                           "GeneratePoll bool False",
                                           "GenerateEIOnReset bool False",
                                           "TSInversion bool False",
                                           "RetransmitEI bool False",
                                       }));
    // КП on the LAN: bit 0 of word A set because the peer is not Slave.
    EXPECT_EQ(client->FlagWordA(), 0x0001);
    EXPECT_EQ(client->FlagWordB(), 0x0000);
    // Word C of a new client is 0x0005 because PollOnControllerStart (0x01) and TransparentPoll
    // (0x04) default to true.
    EXPECT_EQ(client->FlagWordC(), 0x0005);
    // Each size is stored as size minus one in two bits. With common 1, cause 1, object 2 and link
    // 1, only the object size gives a nonzero field, 1 at bits 4 and 5, which is 0x10.
    EXPECT_EQ(client->PackFieldSizes(), 0x10);
    // A peer that is not Slave on the LAN gets the КП form, which shows only the port.
    EXPECT_EQ(client->DisplayName(), QStringLiteral("IEC-104 КП: порт 2404"));

    TQueueParams queue;
    EXPECT_EQ(listProperties(*queue.Add()), lines({
                                                "Size u32 0",
                                                "Priority u16 0",
                                                "Flags u32 0",
                                                "DataClass s16 1",
                                                "MaxPopCount s16 5",
                                                "QueueType enum QUEUE_TS",
                                            }));
}

// Each Boolean of the table, set through the table as a document would,
// lands on its own bit of its own word and nowhere else.
TEST(IecClientModel, BooleansAreBitsOfTheirFlagWords)
{
    // Each row names a Boolean property, the flag word it lives in and its one-bit mask.
    const struct
    {
        const char* name;
        int word; // 0 = A, 1 = B, 2 = C
        quint16 mask;
    } cases[] = {
        {"EnableMasterData", 0, 0x1000},    {"UseStopIec101", 0, 0x2000},    {"StopIec104ByAIST", 0, 0x4000},
        {"StopOn104Offline", 0, 0x8000},    {"Iec104ForceSendAck", 1, 0x01}, {"StopIec104ByTK113", 1, 0x02},
        {"StopIec104ByTM800A", 1, 0x04},    {"GenerateTS", 1, 0x08},         {"GenerateReserveTS", 1, 0x10},
        {"PollOnControllerStart", 2, 0x01}, {"PollOnConnect", 2, 0x02},      {"TransparentPoll", 2, 0x04},
        {"GeneratePoll", 2, 0x08},          {"RetransmitEI", 2, 0x10},       {"GenerateEIOnReset", 2, 0x20},
        {"TSInversion", 2, 0x40},
    };
    TIecClients clients;
    TIecClient* client = clients.Add();
    auto words = [&] {
        return std::array<quint16, 3>{client->FlagWordA(), client->FlagWordB(), client->FlagWordC()};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPropInfo* p = client->classInfo().findProperty(QString::fromLatin1(c.name));
        ASSERT_NE(p, nullptr);
        // Setting through TPropInfo mirrors how a document load sets values. Clearing first gives
        // a base with the bit off, so the set that follows must change exactly that bit across all
        // three words.
        p->setOrd(*client, 0);
        std::array<quint16, 3> expected = words();
        EXPECT_EQ(expected[c.word] & c.mask, 0);
        p->setOrd(*client, 1);
        expected[c.word] |= c.mask;
        EXPECT_EQ(words(), expected);
        EXPECT_EQ(p->getOrd(*client), 1);
    }
}

TEST(IecClientModel, SlaveKeepsTheTwoRoleBitsOpposite)
{
    TIecClients clients;
    TIecClient* client = clients.Add();
    // 0x1000 is the EnableMasterData bit and bit 0 the not-Slave bit. Setting Slave swaps bit 0
    // for bit 1, giving 0x1002, and leaves 0x1000 alone; clearing it swaps back.
    client->SetFlagWordA(0x1001);
    client->SetSlave(true);
    EXPECT_EQ(client->FlagWordA(), 0x1002);
    client->SetSlave(false);
    EXPECT_EQ(client->FlagWordA(), 0x1001);
    EXPECT_FALSE(client->Slave());
}

TEST(IecClientModel, FieldSizesPackTwoBitsEach)
{
    const struct
    {
        qint32 cmn, cot, obj, lnk;
        quint8 packed;
    } cases[] = {
        {1, 1, 2, 1, 0x10}, // a new client
        {2, 2, 3, 1, 0x25}, {4, 4, 4, 4, 0xFF}, {1, 1, 1, 1, 0x00}, {4, 1, 1, 1, 0x03}, {1, 1, 1, 4, 0xC0},
    };
    TIecClients clients;
    TIecClient* client = clients.Add();
    // Common goes in bits 0-1, cause in 2-3, object in 4-5 and link in 6-7, each as size minus
    // one. For sizes 2, 2, 3, 1 that is 1 | 1<<2 | 2<<4 = 0x25.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packed);
        client->SetFldCmn(c.cmn);
        client->SetFldCot(c.cot);
        client->SetFldObj(c.obj);
        client->SetFldLnk(c.lnk);
        EXPECT_EQ(client->PackFieldSizes(), c.packed);

        // Unpacking 0x00 first resets every size to 1, so the next unpack must write every field
        // rather than pass on values left from the previous case.
        client->UnpackFieldSizes(0x00);
        client->UnpackFieldSizes(c.packed);
        EXPECT_EQ(client->FldCmn(), c.cmn);
        EXPECT_EQ(client->FldCot(), c.cot);
        EXPECT_EQ(client->FldObj(), c.obj);
        EXPECT_EQ(client->FldLnk(), c.lnk);
    }
}

TEST(IecClientModel, AFieldSizeOutOfRangeCannotSpillIntoItsNeighbours)
{
    TIecClients clients;
    TIecClient* client = clients.Add();
    client->SetFldCmn(5); // 4 in two bits is 0
    client->SetFldCot(0); // -1 in two bits is 3
    client->SetFldObj(1);
    client->SetFldLnk(100); // 99 & 3 = 3
    // Only the low two bits of size minus one are kept: common gives 0, cause gives 3 at 0x0C,
    // object 0, and link 3 at 0xC0.
    EXPECT_EQ(client->PackFieldSizes(), 0xC0 | 0x0C);
}

TEST(IecClientModel, DisplayNameNamesTheControllersRole)
{
    const struct
    {
        bool slave, lan;
        const char* expected;
    } cases[] = {
        {false, true, "IEC-104 КП: порт 2405"},
        {true, true, "IEC-104 ПУ: 10.0.0.7:2405"},
        {false, false, "IEC-101 КП: 17"},
        {true, false, "IEC-101 ПУ: 17"},
    };
    TIecClients clients;
    TIecClient* client = clients.Add();
    // IP, port and address are set once and only the role and link change per case. A ПУ on the
    // LAN shows IP:port, a КП on the LAN shows the port, and a serial peer shows the address.
    client->SetIP(QStringLiteral("10.0.0.7"));
    client->SetPort(2405);
    client->SetAddr(17);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        client->SetSlave(c.slave);
        client->SetLan(c.lan);
        EXPECT_EQ(client->DisplayName(), QString::fromUtf8(c.expected));
    }
}

class IecClientAssign : public ::testing::Test
{
protected:
    // The source gets distinct values everywhere, GeneratePoll and GenerateTS opposite to the
    // target's, and extra flag-word bits that have no property. The target gets its own reserve
    // peer and one queue item, which Assign must keep.
    void SetUp() override
    {
        source = clients.Add();
        fillWithDistinctValues(*source, 1);
        source->SetGeneratePoll(false);
        source->SetGenerateTS(true);
        // Bits without a property of their own travel with their word.
        source->SetFlagWordA(source->FlagWordA() | 0x0100);
        source->SetFlagWordB(source->FlagWordB() | 0x8000);
        source->SetFlagWordC(source->FlagWordC() | 0x4000);

        target = clients.Add();
        target->SetGeneratePoll(true);
        target->SetGenerateTS(false);
        target->SetIPReserve(QStringLiteral("10.1.1.1"));
        target->SetPortReserve(2500);
        target->SetUseIPReserve(true);
        // MaxPopCount -1 marks the target's queue item so that it can be recognised after Assign.
        target->QueueParams().Add()->SetMaxPopCount(-1);
        targetQueueItem = target->QueueParams().Items(0);
    }

    TIecClients clients;
    TIecClient* source = nullptr;
    TIecClient* target = nullptr;
    TQueueParam* targetQueueItem = nullptr;
};

TEST_F(IecClientAssign, KeepsTheTargetsReservePeerAndQueueParameters)
{
    target->Assign(*source);

    EXPECT_EQ(target->IPReserve(), QStringLiteral("10.1.1.1"));
    EXPECT_EQ(target->PortReserve(), 2500);
    EXPECT_TRUE(target->UseIPReserve());
    ASSERT_EQ(target->QueueParams().Count(), 1);
    // The pointer comparison shows Assign kept the very same queue item rather than building an
    // equal one.
    EXPECT_EQ(target->QueueParams().Items(0), targetQueueItem) << "the queue items are not even recreated";
    EXPECT_EQ(targetQueueItem->MaxPopCount(), -1);

    // GeneratePoll and GenerateTS follow the source because they are bits of the flag words, which
    // come across whole.
    EXPECT_FALSE(target->GeneratePoll());
    EXPECT_TRUE(target->GenerateTS());
    EXPECT_EQ(target->FlagWordA(), source->FlagWordA());
    EXPECT_EQ(target->FlagWordB(), source->FlagWordB());
    EXPECT_EQ(target->FlagWordC(), source->FlagWordC());
}

TEST_F(IecClientAssign, CopiesEveryOtherPropertyDeeply)
{
    target->Assign(*source);
    // With the four kept properties made equal, nothing else may differ.
    target->SetIPReserve(source->IPReserve());
    target->SetPortReserve(source->PortReserve());
    target->SetUseIPReserve(source->UseIPReserve());
    // The source's queue items are copied in here, so that the property comparison sees only what
    // Assign itself did.
    target->SetQueueParams(source->QueueParams());
    EXPECT_EQ(propertyDifference(*source, *target), QString());

    // Writes into the target's map lists must not reach the source, which shows Assign copied the
    // lists instead of sharing them.
    target->Map().Items(0)->SetLocalAddress(-5);
    target->MapMasterOut().Items(1)->SetCount(-6);
    EXPECT_NE(source->Map().Items(0)->LocalAddress(), -5);
    EXPECT_NE(source->MapMasterOut().Items(1)->Count(), -6);
}

TEST_F(IecClientAssign, FromAnotherClassIsRefused)
{
    TQueueParam* other = target->QueueParams().Items(0);
    // A TQueueParam is not a TIecClient, so Assign throws EConvertError.
    EXPECT_THROW(target->Assign(*other), EConvertError);
}

TEST(IecClientsModel, AssignCopiesTheSharedSettingsAndTheClients)
{
    TIecClients source;
    source.SetSimpleMode(true);
    source.SetActivePeriod(11);
    source.SetPassivePeriod(22);
    source.SetPauseTime(33);
    source.SetTuWorkTime(44);
    source.Add()->SetAddr(5);
    source.Add()->SetSlave(true);

    TIecClients copy;
    // The client already in copy must be replaced, leaving exactly the two source clients in
    // order.
    copy.Add();
    copy.Assign(source);
    EXPECT_TRUE(copy.SimpleMode());
    EXPECT_EQ(copy.ActivePeriod(), 11u);
    EXPECT_EQ(copy.PassivePeriod(), 22u);
    EXPECT_EQ(copy.PauseTime(), 33u);
    EXPECT_EQ(copy.TuWorkTime(), 44u);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0)->Addr(), 5);
    // The Slave client's word A is 0x0002: bit 1 set, bit 0 cleared.
    EXPECT_EQ(copy.Items(1)->FlagWordA(), 0x0002);
}

// Queue parameters have no copy rules of their own: a plain copy of all six.
TEST(QueueParamsModel, AssignCopiesEveryParameter)
{
    TQueueParams source;
    for (int seed : {4, 40})
        fillWithDistinctValues(*source.Add(), seed);
    // A negative MaxPopCount and a non-default queue type are set explicitly and must come across
    // as well.
    source.Items(0)->SetMaxPopCount(-1);
    source.Items(1)->SetQueueType(QUEUE_CPOLL);
    TQueueParams copy;
    copy.Assign(source);
    EXPECT_EQ(propertyDifference(source, copy), QString());
    EXPECT_EQ(copy.Items(0)->MaxPopCount(), -1);
}

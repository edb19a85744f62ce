// A refused apply through a real page puts back everything the object held, also where the page's setters
// overwrite what another value put back before them.

#include "app/trxkinds.h"
#include "model/granit.h"
#include "model/streaming.h"
#include "pages/granitclientframe.h"
#include "pages/vclspinedit.h"
#include "support/pageharness.h"
#include "support/qstringprint.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A Granit device holding the retranslation bit beside another protocol, as a controller may send it back:
// a protocol chosen on the page stores the protocol with its bit, a link time-out beyond 32 bits of
// milliseconds refuses the apply, and the device holds its bit and its protocol again, the protocol's
// setter (which clears the bit put back before it) notwithstanding.
TEST(PageApplyTest, ARefusedApplyPutsBackABitTheNextSetterClearsAgain)
{
    for (const int chosen : {0, 2, int(TGranitClient::kRetranslationProto)}) {
        SCOPED_TRACE(chosen);
        TGranitClients devices;
        TGranitClient& device = *devices.Add();
        device.SetProto(1);
        device.SetFlags(device.Flags() | TGranitClient::kRetranslation);
        const quint32 flags = device.Flags();
        const QString text = ComponentToString(devices);

        PageHarness h;
        auto* page = h.Bind<TGranitClientFrame>(TrxKind::GranitPU, &device);
        ASSERT_NE(page, nullptr);
        QComboBox* proto = h.find<QComboBox>(QStringLiteral("ComboBoxProto"));
        proto->setFocus();
        while (proto->currentIndex() != chosen)
            QTest::keyClick(proto, proto->currentIndex() < chosen ? Qt::Key_Down : Qt::Key_Up);
        retypeText(h.find<VclSpinEdit>(QStringLiteral("SpinEditLinkTimeout")), QStringLiteral("4294968"));
        EXPECT_FALSE(h.Apply());
        ASSERT_EQ(h.errors().size(), 1);
        EXPECT_TRUE(h.errors()[0].contains(QStringLiteral("Таймаут связи"))) << h.errors()[0].toStdString();
        EXPECT_EQ(device.Flags(), flags);
        EXPECT_EQ(device.Proto(), 1);
        EXPECT_EQ(ComponentToString(devices), text);
        EXPECT_FALSE(h.frame()->Modified());
    }
}

} // namespace

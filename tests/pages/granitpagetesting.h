#pragma once

// What the Granit page tests share: a controller read back from the Granit files it was sent, with the
// measure of "nothing changed" (the files and the document's text).

#include "model/granit.h"
#include "model/streaming.h"
#include "model/tervix.h"
#include "support/extremefiles.h"
#include "support/pagefields.h"
#include "support/pageharness.h"
#include "support/readbacksweep.h"

#include <functional>
#include <memory>

namespace granittesting {

// A controller read back from the Granit files another one was sent; setup gives the sender its devices and
// settings. files and text are what the controller holds: its files and its document text.
struct ReadBackController
{
    explicit ReadBackController(const std::function<void(TGranitClients&)>& setup)
    {
        TTervix& source = *controllers.Add();
        setup(source.GranitClients());
        const TParamFiles sent = writeParamFiles(source);
        files = {{QStringLiteral("granit.dat"), sent.value(QStringLiteral("granit.dat"))},
                 {QStringLiteral("grankp.dat"), sent.value(QStringLiteral("grankp.dat"))}};
        EXPECT_EQ(importParamFiles(*t, files), QStringList{});
        EXPECT_EQ(differingFiles(files, granitFiles()), QStringList{});
        text = ComponentToText(*t);
    }
    // A controller of the document as the document holds it, no files read.
    ReadBackController() { text = ComponentToText(*t); }

    TParamFiles granitFiles()
    {
        const TParamFiles all = writeParamFiles(*t);
        return {{QStringLiteral("granit.dat"), all.value(QStringLiteral("granit.dat"))},
                {QStringLiteral("grankp.dat"), all.value(QStringLiteral("grankp.dat"))}};
    }
    // Nothing changed: neither the files the controller is sent nor the document.
    void expectUnchanged()
    {
        if (!files.isEmpty()) {
            EXPECT_EQ(differingFiles(files, granitFiles()), QStringList{});
        }
        EXPECT_EQ(differingLines(text, ComponentToText(*t)), QStringList{});
    }

    TTervixCollection controllers;
    TTervix* t = controllers.Add();
    TParamFiles files;
    QByteArray text;
};

// The page (a Frame, bound as kind) of the device index of a controller that controller gives: applied
// without an edit, then each of its controls changed and changed back as a user does on a page and a
// controller of its own, each applied: nothing is refused and nothing changes. leftOut names the controls
// left out, where the page shows a held value only in part (a choice there is stored as shown).
template <class Frame>
void expectEditsUndoneKeepTheDevice(int kind, int index,
                                    const std::function<std::unique_ptr<ReadBackController>()>& controller,
                                    const std::function<bool(const Frame& page, const TGranitClient& device,
                                                             const QWidget* control)>& leftOut)
{
    // The names of the controls, from a page of its own.
    QStringList names;
    {
        auto c = controller();
        PageHarness h;
        auto* page = h.Bind<Frame>(kind, c->t->GranitClients().Items(index));
        ASSERT_TRUE(page);
        h.frame()->SetPageModified(true);
        EXPECT_TRUE(h.Apply());
        c->expectUnchanged();
        for (QWidget* control : inputControls(page))
            names << control->objectName();
    }
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        auto c = controller();
        PageHarness h;
        auto* page = h.Bind<Frame>(kind, c->t->GranitClients().Items(index));
        ASSERT_TRUE(page);
        QWidget* control = page->template findChild<QWidget*>(name);
        if (leftOut(*page, *c->t->GranitClients().Items(index), control))
            continue;
        showControl(control);
        if (!control->isVisibleTo(page) || !changeAndChangeBack(control, 0))
            continue;
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(h.errors(), QStringList{});
        c->expectUnchanged();
    }
}

} // namespace granittesting

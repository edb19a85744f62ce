#pragma once

// What the Granit page tests share: a controller read back from the Granit files it was sent, with the
// measure of "nothing changed" (the files and the document's text).

#include "model/granit.h"
#include "model/streaming.h"
#include "model/tervix.h"
#include "support/extremefiles.h"
#include "support/pageharness.h"
#include "support/readbacksweep.h"

#include <functional>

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

} // namespace granittesting

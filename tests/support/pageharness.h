#pragma once

// Binds any property page to a model object through a folder, the way the main window shows it, without
// the main window's document or tree: the page is the one the program registers for the kind. Message
// boxes are recorded and answered, failed applies recorded with their messages.
//
//   PageHarness h;
//   TModemProps modem;
//   auto* page = h.Bind<TModemFrame>(TrxKind::Modem, &modem);
//   QTest::keyClicks(h.find<QLineEdit>("AddressEdit"), "7");
//   EXPECT_TRUE(h.Apply());
//   EXPECT_EQ(h.errors(), QStringList{});

#include "editor/configframe.h"
#include "editor/propertyframe.h"
#include "support/messageboxanswerer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class TPersistent;
class TTervix;

// The object a page of kind shows for controller t: the one the window's folder of that kind holds, the
// first item of each list (of the Granit devices the first KP, a device on the other side, for the KP
// page, when t has one). Null for kinds no page shows.
TPersistent* PageObject(TTervix& t, int kind);

// Types text key by key with its characters, Russian included (QTest::keyClicks takes Latin-1 only);
// TAB and LF go as the Tab and Return keys.
void typeText(QWidget* widget, const QString& text);
// Replaces the whole text of a line edit or a spin edit as a user does: select all, type.
void retypeText(QWidget* widget, const QString& text);

// The control of page named name; a test failure (not a fatal one) when the page has none.
template <class W> W* pageControl(TPropertyFrame* page, const QString& name)
{
    W* w = page ? page->findChild<W*>(name) : nullptr;
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

class PageHarness
{
public:
    // startSize gives the window the main window's start size instead of a roomy one.
    explicit PageHarness(bool startSize = false);
    ~PageHarness();
    PageHarness(const PageHarness&) = delete;
    PageHarness& operator=(const PageHarness&) = delete;

    // Shows object with the page of kind (a pending edit of the page shown before is applied first, as
    // the window would) and returns the page; null when the kind's page is no Page.
    template <class Page> Page* Bind(int kind, TPersistent* object)
    {
        return dynamic_cast<Page*>(bind(kind, object));
    }

    TConfigFrame* frame() const { return m_frame.get(); }
    TPropertyFrame* page() const { return m_frame->Page(); }
    template <class W> W* find(const QString& name) const { return pageControl<W>(page(), name); }

    bool modified() const { return m_frame->PageModified(); }
    // Clicks Apply as the user would; true when the page has no pending edits afterwards.
    bool Apply();
    // Clicks Cancel: the page shows the object again.
    void Cancel();

    // Messages of failed operations (applies included), in order.
    QStringList errors() const { return m_exceptions.messages(); }
    MessageBoxAnswerer& boxes() { return m_boxes; }

private:
    TPropertyFrame* bind(int kind, TPersistent* object);

    MessageBoxAnswerer m_boxes;
    ExceptionRecorder m_exceptions;
    std::unique_ptr<TConfigFrame> m_frame;
};

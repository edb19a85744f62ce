// The explorer window fitted to its screen: its size and place within the free area of the screen, and
// how its splitters share the window out between the tree, the list and the page.

#pragma once

class QEvent;
class QScrollArea;
class QShowEvent;
class QSplitter;
class QWidget;
class TPropertyFrame;

// Keeps the window within the free area of its screen when it is first shown, once the window manager has
// framed it, and when it comes back from maximized or minimized; gives the page the room it needs beside
// the tree and below the list, as far as the sizes the user chose for them allow.
class TWindowFit
{
public:
    // splitter holds the tree beside the list and the page area; dialogSplitter the list above the page
    // area. They start from the sizes the fit remembers and tell it the sizes the user gives them.
    TWindowFit(QWidget& window, QSplitter& splitter, QSplitter& dialogSplitter, QWidget& list,
               QScrollArea& dialogView);

    // The window is being shown for the first time.
    void firstShown(const QShowEvent& event);
    // Any event of the window: the frame the window manager puts around it may have come.
    void windowEvent()
    {
        if (m_fitWhenFramed)
            fitOnceFramed();
    }
    void windowStateChanged(const QEvent& event);
    void windowResized();

    // A page is always shown from its top left corner. The splitter between the list and the page area
    // shows its handle only while both are visible.
    void updateLayout(const TPropertyFrame* page);
    // With a list above the page, the list gives up height down to a few rows so that the page shows
    // whole; it never grows beyond the height the user last gave it.
    void fitListAbovePage(const TPropertyFrame* page);
    // On a narrow window the tree gives up width to the page, down to a least width, until the user moves
    // the splitter himself.
    void fitTreeBesidePage();

private:
    // Brings the window's size, and with moveIntoArea its place, into the free area of its screen.
    void fitToScreen(bool moveIntoArea);
    // Fits the window again once the window manager has put its frame around it.
    void fitOnceFramed();

    QWidget& m_window;
    QSplitter& m_splitter;
    QSplitter& m_dialogSplitter;
    QWidget& m_listView;
    QScrollArea& m_dialogView;
    // The window left maximized or minimized and waits for the size it returns to.
    bool m_fitOnRestore = false;
    // Shown, but without the frame the window manager draws around it yet: the first fit could not count it.
    bool m_fitWhenFramed = false;
    int m_listHeight = 256;
    int m_treeWidth = 257;
    bool m_treeWidthChosen = false;
};

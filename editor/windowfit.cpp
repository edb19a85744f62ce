#include "editor/windowfit.h"

#include "editor/propertyframe.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>

#include <algorithm>

TWindowFit::TWindowFit(QWidget& window, QSplitter& splitter, QSplitter& dialogSplitter, QWidget& list,
                       QScrollArea& dialogView)
    : m_window(window), m_splitter(splitter), m_dialogSplitter(dialogSplitter), m_listView(list),
      m_dialogView(dialogView)
{
    m_dialogSplitter.setStretchFactor(0, 0);
    m_dialogSplitter.setStretchFactor(1, 1);
    m_dialogSplitter.setSizes({m_listHeight, 300});
    QObject::connect(&m_dialogSplitter, &QSplitter::splitterMoved, &m_window,
                     [this] { m_listHeight = m_dialogSplitter.sizes().value(0, m_listHeight); });
    m_splitter.setStretchFactor(0, 0);
    m_splitter.setStretchFactor(1, 1);
    m_splitter.setSizes({m_treeWidth, 543});
    QObject::connect(&m_splitter, &QSplitter::splitterMoved, &m_window, [this] {
        m_treeWidth = m_splitter.sizes().value(0, m_treeWidth);
        m_treeWidthChosen = true;
    });
}

void TWindowFit::firstShown(const QShowEvent& event)
{
    // Before the window reaches the screen: with a large scale factor on a small screen the first size
    // would leave the status bar and the log below the screen's edge.
    if (!event.spontaneous() && m_window.windowState() == Qt::WindowNoState) {
        fitToScreen(m_window.testAttribute(Qt::WA_Moved));
        // A window manager puts its frame (title bar, borders) around the window only after it is mapped, and
        // the frame must fit as well.
        m_fitWhenFramed = m_window.frameGeometry() == m_window.geometry();
    }
}

void TWindowFit::windowStateChanged(const QEvent& event)
{
    // Back from maximized or minimized, the window takes its earlier size again, which may no longer fit
    // (another screen, another scale factor). The window system hands that size over after the new state.
    if (event.type() == QEvent::WindowStateChange && m_window.windowState() == Qt::WindowNoState) {
        const Qt::WindowStates old = static_cast<const QWindowStateChangeEvent&>(event).oldState();
        if (old & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
            m_fitOnRestore = true;
    }
}

void TWindowFit::windowResized()
{
    if (m_fitOnRestore && m_window.windowState() == Qt::WindowNoState) {
        m_fitOnRestore = false;
        fitToScreen(m_window.testAttribute(Qt::WA_Moved));
    }
}

void TWindowFit::updateLayout(const TPropertyFrame* page)
{
    m_dialogView.horizontalScrollBar()->setValue(0);
    m_dialogView.verticalScrollBar()->setValue(0);
    fitListAbovePage(page);
}

void TWindowFit::fitListAbovePage(const TPropertyFrame* page)
{
    if (m_listView.isHidden() || m_dialogView.isHidden() || !page)
        return;
    // Enough for the column titles and a few rows.
    constexpr int kFewRows = 96;
    const int total = m_dialogSplitter.height() - m_dialogSplitter.handleWidth();
    const QSize unscrolled = page->UnscrolledSize();
    int needed = unscrolled.height();
    if (unscrolled.width() > m_dialogView.width())
        needed += m_dialogView.horizontalScrollBar()->sizeHint().height();
    const int list = std::max(kFewRows, std::min(m_listHeight, total - needed));
    if (m_dialogSplitter.sizes().value(0) != list)
        m_dialogSplitter.setSizes({list, total - list});
}

void TWindowFit::fitTreeBesidePage()
{
    if (m_treeWidthChosen)
        return;
    constexpr int kNarrowestTree = 160;
    // What the widest pages want beside the tree, their grids' columns in sight.
    constexpr int kPageRoom = 820;
    const int total = m_splitter.width() - m_splitter.handleWidth();
    const int tree = std::clamp(m_splitter.width() - kPageRoom, kNarrowestTree, m_treeWidth);
    if (m_splitter.sizes().value(0) != tree)
        m_splitter.setSizes({tree, total - tree});
}

void TWindowFit::fitToScreen(bool moveIntoArea)
{
    const QScreen* screen = m_window.screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame the window system draws around the window counts; it is known only once the window has
    // been shown.
    const QSize frameExtra = m_window.frameGeometry().size() - m_window.geometry().size();
    const QSize fitting =
        m_window.size().boundedTo(area.size() - frameExtra).expandedTo(m_window.minimumSize());
    if (fitting != m_window.size())
        m_window.resize(fitting);
    if (!moveIntoArea)
        return;
    // A window placed partly off the free area is moved into it, as far as its size allows.
    const QRect frame = m_window.frameGeometry();
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (QPoint(x, y) != frame.topLeft())
        m_window.move(x, y);
}

void TWindowFit::fitOnceFramed()
{
    if (m_window.frameGeometry() == m_window.geometry())
        return;
    m_fitWhenFramed = false;
    if (m_window.windowState() != Qt::WindowNoState)
        return;
    // The manager placed the window before it knew the frame; the frame may reach beyond the area too.
    fitToScreen(true);
}

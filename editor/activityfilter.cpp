/*
 * Marks the window's commands stale on the first event delivered to anything outside the quiet
 * objects, including their children. It never stops an event.
 */
#include "editor/activityfilter.h"

#include <algorithm>

TActivityFilter::TActivityFilter(QObject* parent, const std::vector<const QObject*>& quiet, bool& stale)
    : QObject(parent), m_quiet(quiet), m_stale(stale)
{
}

bool TActivityFilter::eventFilter(QObject* watched, QEvent*)
{
    // Once the flag is set, no lookup runs until the window clears it again.
    if (!m_stale && !isQuiet(watched))
        m_stale = true;
    return false;
}

bool TActivityFilter::isQuiet(const QObject* object) const
{
    if (m_quiet.empty())
        return false;
    // Walks up the parent chain, so an event for a child widget of a quiet object is quiet too.
    for (; object; object = object->parent()) {
        if (std::find(m_quiet.begin(), m_quiet.end(), object) != m_quiet.end())
            return true;
    }
    return false;
}

// Tells the window that something happened which may change the state of its commands: any event but
// those for the objects whose frequent events leave the commands as they are.

#pragma once

#include <QObject>

#include <vector>

// Sees every event the application delivers, and notes that one came for something other than the quiet
// objects. Costs a few comparisons an event.
class TActivityFilter final : public QObject
{
public:
    // quiet and stale are the window's: the objects it keeps quiet and its flag that the commands are out
    // of date.
    TActivityFilter(QObject* parent, const std::vector<const QObject*>& quiet, bool& stale);

    bool eventFilter(QObject* watched, QEvent*) override;

private:
    bool isQuiet(const QObject* object) const;

    const std::vector<const QObject*>& m_quiet;
    bool& m_stale;
};

#pragma once

#include <QObject>

#include <initializer_list>

class QWidget;
class TPropertyFrame;

// What Enter does in a page's controls (edits, spin edits, grids and their cell editors):
//   - Always: clicks Apply (which does nothing while no edit is pending);
//   - WhileModified: clicks Apply only while the page has pending edits;
//   - Nothing: the key stops at the control (it would otherwise reach the page's default button).
// Enter in an open cell editor reaches its grid, so installing the filter on a grid covers its cells.
//
//   TEnterApplies::Install(this, TEnterApplies::Mode::Always,
//                          {SpinTimeoutFn2, SpinEditLevelAddr, SpinEditLevelQueryPeriod});
//   TEnterApplies::Install(this, TEnterApplies::Mode::WhileModified, {GridFrame->Grid()});
class TEnterApplies : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Always, WhileModified, Nothing };

    static void Install(TPropertyFrame* page, Mode mode, std::initializer_list<QWidget*> controls);

    TEnterApplies(TPropertyFrame* page, Mode mode, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPropertyFrame* m_page;
    Mode m_mode;
};

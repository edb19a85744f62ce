#pragma once

class QAbstractItemView;
class TGridHooks;
class TPropertyFrame;

// A page that takes a grid's handlers over from its frame: every keystroke in a cell marks the page
// modified, Enter (also in an open cell editor, whose text is written first) clicks Apply whether or not
// an edit is pending, and the Down arrow on the last row no longer adds a row. The frame's buttons still
// report their changes.
//
//   TakeOverGrid(this, GridTsGroup->Grid(), GridTsGroup->Hooks());
//   TakeOverGrid(this, AddrMap->Grid(), AddrMap->Hooks());
void TakeOverGrid(TPropertyFrame* page, QAbstractItemView* grid, TGridHooks* hooks);

#pragma once

#include "model/persistent.h"

#include <QString>
#include <QStringList>

class TTervix;

// Fills every writable property of an object (recursively through owned
// objects and collections) with values that differ from the constructor's
// and from each other, driven only by the property tables. Collections get
// `itemsPerCollection` items. Used by the copy and round-trip tests so that a
// property missing from Assign or from the document shows up at once.
void fillWithDistinctValues(TPersistent& object, int seed, int itemsPerCollection = 2);

// Compares two objects through their property tables. Returns an empty text
// when they are equal, else the path and values of the first difference.
QString propertyDifference(const TPersistent& a, const TPersistent& b);

// Checks a read-back fixture meant to show every field of every item travelling on its own: each item
// property (through the item's owned objects and nested collections) differs from a new item's value, and
// each integer, text or float differs from the item's other ones of its kind, so that a field left unread
// or read into another's place shows. Properties named in `skip`, alone or after their class and a point
// ("TAddressMapItem.Count"), are left out: what a file does not carry, or cannot carry apart. Returns the
// first field that breaks this, else an empty text.
QString itemFieldsNotDistinct(const TCollection& collection, const QStringList& skip = {});

// Gives the fields named in `names` (as for itemFieldsNotDistinct) of every item, nested lists included,
// a new item's values: a read-back fixture's fields that a file does not carry come back so.
void resetItemFields(TCollection& collection, const QStringList& names);

// One of everything the controller's parameter files carry, with values away from the defaults. Its data
// sources name a supplier at 10.0.0.2 with a KOMPAS device "D1", which the document must hold for client.dat.
void fillEveryParamBlock(TTervix& t);

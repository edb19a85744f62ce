#pragma once

#include "model/persistent.h"

#include <QString>

// Fills every writable property of an object (recursively through owned
// objects and collections) with values that differ from the constructor's
// and from each other, driven only by the property tables. Collections get
// `itemsPerCollection` items. Used by the copy and round-trip tests so that a
// property missing from Assign or from the document shows up at once.
void fillWithDistinctValues(TPersistent& object, int seed, int itemsPerCollection = 2);

// Compares two objects through their property tables. Returns an empty text
// when they are equal, else the path and values of the first difference.
QString propertyDifference(const TPersistent& a, const TPersistent& b);

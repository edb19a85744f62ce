#pragma once

#include "model/persistent.h"

#include <QStringList>

// The writable properties of an object in declaration order, one text each: "Name: value", with
// " (default v)" appended when the property declares a default. Enumerations and Booleans show their
// identifiers, owned objects "<object>" and collections their item count ("<2 items>"). Lets a test
// state a class's order, constructor values and declared defaults in one list.
QStringList describeProperties(const TPersistent& object);

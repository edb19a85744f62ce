#pragma once

#include "model/persistent.h"

#include <string>

// One line per property of an object's table, in table order, with its kind
// and current value: "ReceiveTimeout u16 8000", "IP str '255.255.255.255'",
// "TsGroups obj <0>" (a collection shows its item count). A property with a
// declared default or a stored condition says so at the end of its line
// ("default 0", "stored?"). Lets one expectation check a class's schema:
// names, document order, widths, constructor values and omission rules.
std::string listProperties(const TPersistent& object);

// Joins expected lines the way listProperties does.
std::string lines(std::initializer_list<const char*> list);

#pragma once

// A document as JSON of its own shape, for the benchmarks that set our reader and writer against Qt's JSON.

#include "model/persistent.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// The same objects and values as JSON: objects as objects, collections as arrays of objects,
// enumeration and set elements by their identifiers.
inline QJsonValue toJson(const TPersistent& object)
{
    QJsonObject json;
    for (const TPropInfo* p : object.classInfo().properties()) {
        if (!p->writable)
            continue;
        switch (p->kind) {
        case TPropKind::Integer:
            json.insert(p->name, double(p->getOrd(object)));
            break;
        case TPropKind::Bool32:
        case TPropKind::Boolean:
            json.insert(p->name, p->getOrd(object) != 0);
            break;
        case TPropKind::Enum: {
            const qint64 v = p->getOrd(object);
            json.insert(p->name, v >= 0 && v < p->enumInfo->count() ? p->enumInfo->names[v] : QString());
            break;
        }
        case TPropKind::Set: {
            QJsonArray elements;
            for (int i = 0; i < p->enumInfo->count(); ++i)
                if ((p->getOrd(object) >> i) & 1)
                    elements.append(p->enumInfo->names[i]);
            json.insert(p->name, elements);
            break;
        }
        case TPropKind::String:
            json.insert(p->name, p->getStr(object));
            break;
        case TPropKind::Double:
            json.insert(p->name, p->getFloat(object));
            break;
        case TPropKind::IntList: {
            QJsonArray values;
            for (const qint32 v : p->getList(object))
                values.append(v);
            json.insert(p->name, values);
            break;
        }
        case TPropKind::Object: {
            const TPersistent& child = p->object(object);
            if (const auto* collection = dynamic_cast<const TCollection*>(&child)) {
                QJsonArray items;
                for (const auto& item : *collection)
                    items.append(toJson(*item));
                json.insert(p->name, items);
            } else {
                json.insert(p->name, toJson(child));
            }
            break;
        }
        }
    }
    return json;
}

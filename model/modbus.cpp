/*
 * Describes the Modbus RTU model classes to the property system. Each staticClassInfo builds a
 * function-local static TClassInfo once, on first call, from the class name, its parent's info and
 * the published properties bound to member pointers. A device publishes its subscription
 * collection as the object property Subscrs, and TModbus publishes its device collection as
 * Devices. Generic copying therefore goes from the block to its devices and from each device to
 * its subscriptions. EnabledCount is the only logic here beyond the tables.
 */
#include "model/modbus.h"

#include "model/proptable.h"

#include <algorithm>

namespace {
// Names in enumerator order, so index 0 is Coil and 1 is HoldingRegister; TEnumInfo::indexOf finds
// an identifier with SameText and gives -1 for an unknown one.
const TEnumInfo kLocationTypeNames{{"Coil", "HoldingRegister"}};
} // namespace

const TClassInfo& TModbusSubscription::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TModbusSubscription>(QStringLiteral("TModbusSubscription"),
                                               TCollectionItem::staticClassInfo())
            .enumeration("LocationType", &TModbusSubscription::m_locationType, kLocationTypeNames)
            .integer("SourceAddress", &TModbusSubscription::m_sourceAddress)
            .integer("StartingAddress", &TModbusSubscription::m_startingAddress)
            .integer("Count", &TModbusSubscription::m_count)
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TModbusSubscriptions::staticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TModbusSubscriptions>(
                                       QStringLiteral("TModbusSubscriptions"), TCollection::staticClassInfo())
                                       .build();
    return info;
}

// Disabled has no declared default: it is written even when False.
const TClassInfo& TModbusDevice::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TModbusDevice>(QStringLiteral("TModbusDevice"), TCollectionItem::staticClassInfo())
            .integer("Address", &TModbusDevice::m_address)
            .integer("MaxCount", &TModbusDevice::m_maxCount)
            .object("Subscrs", &TModbusDevice::m_subscrs)
            .boolean("Disabled", &TModbusDevice::m_disabled)
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TModbusDevices::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TModbusDevices>(QStringLiteral("TModbusDevices"), TCollection::staticClassInfo())
            .build();
    return info;
}

int TModbusDevices::EnabledCount() const
{
    // Items are held as TCollectionItem, hence the cast; an empty list gives 0, and three devices
    // with one disabled give 2.
    return int(std::count_if(begin(), end(), [](const auto& item) {
        return !static_cast<const TModbusDevice&>(*item).Disabled();
    }));
}

const TClassInfo& TModbus::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TModbus>(QStringLiteral("TModbus"), TPersistent::staticClassInfo())
            .object("Devices", &TModbus::m_devices)
            .build();
    return info;
}

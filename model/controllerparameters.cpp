/*
 * Builds the class descriptions that let the property streaming read and write a controller
 * parameter set and the list that holds such sets.
 */
#include "model/controllerparameters.h"

#include "model/proptable.h"

// ID is the collection item's identifier: read-only, so never written to the document.
const TClassInfo& TControllerParameters::staticClassInfo()
{
    // The nested CommPort and Modem objects are registered with object, not as plain values, so
    // their own properties are stored inside this item's entry.
    static const TClassInfo info =
        TClassInfoBuilder<TControllerParameters>(QStringLiteral("TControllerParameters"),
                                                 TCollectionItem::staticClassInfo())
            .string("Name", &TControllerParameters::m_name)
            .object("CommPort", &TControllerParameters::m_commPort)
            .object("Modem", &TControllerParameters::m_modem)
            .integer("SourcePort", &TControllerParameters::m_sourcePort)
            .integer("ModemPort", &TControllerParameters::m_modemPort)
            .integer("InputPort", &TControllerParameters::m_inputPort)
            .integer("OutputPort", &TControllerParameters::m_outputPort)
            .integer("DataPort", &TControllerParameters::m_dataPort)
            .itemFactory()
            .build();
    return info;
}

// The list registers no properties of its own. It adds only its class name to what TCollection
// already describes.
const TClassInfo& TControllerParametersList::staticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TControllerParametersList>(
                                       QStringLiteral("TControllerParametersList"), TCollection::staticClassInfo())
                                       .build();
    return info;
}

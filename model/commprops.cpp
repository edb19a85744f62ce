/*
 * Declares to the property streaming which TCommProps fields it stores, under which names and with
 * which value names. It also holds the defaults that every new object starts from.
 */
#include "model/commprops.h"

#include "model/proptable.h"

namespace {
// Each list gives the names of its enum's values in the order they are declared in commprops.h, so
// name i stands for value i.
const TEnumInfo kBaudRateNames{{"br300", "br600", "br1200", "br2400", "br4800", "br9600", "br19200", "br38400",
                                "br57600", "br115200", "br230400"}};
const TEnumInfo kBitCountNames{{"btc7", "btc8"}};
const TEnumInfo kStopBitsNames{{"sbOne", "sbTwo"}};
const TEnumInfo kParityNames{{"cpNone", "cpEven", "cpOdd"}};
const TEnumInfo kFlowCtlNames{{"fwcNone", "fwcXonXoff", "fwcHardware"}};
// The Options set uses these names for its bits, with bit i named by entry i.
const TEnumInfo kCommOptionNames{{"copHalfDuplex", "copSync", "copUnterm", "copRedirect", "copMaster"}};
} // namespace

const TClassInfo& TCommProps::staticClassInfo()
{
    // A function-local static is built once, on the first call, and the language makes that first
    // build thread-safe.
    static const TClassInfo info =
        TClassInfoBuilder<TCommProps>(QStringLiteral("TCommProps"), TPersistent::staticClassInfo())
            .enumeration("BaudRate", &TCommProps::m_baudRate, kBaudRateNames)
            .enumeration("BitCount", &TCommProps::m_bitCount, kBitCountNames)
            .enumeration("StopBits", &TCommProps::m_stopBits, kStopBitsNames)
            .enumeration("Parity", &TCommProps::m_parity, kParityNames)
            .enumeration("FlowCtl", &TCommProps::m_flowCtl, kFlowCtlNames)
            .set("Options", &TCommProps::m_options, kCommOptionNames)
            .boolean("Redirect", &TCommProps::m_redirect)
            .string("RedirectIP", &TCommProps::m_redirectIP)
            .storedWhen(&TCommProps::m_redirect)
            .integer("RedirectPort", &TCommProps::m_redirectPort)
            .storedWhen(&TCommProps::m_redirect)
            .build();
    return info;
}

void TCommProps::SetDefaults()
{
    // The constructor calls this. The fields have no initializers of their own, so this is where
    // each of them first gets a value.
    m_baudRate = br57600;
    m_bitCount = btc8;
    m_stopBits = sbOne;
    m_parity = cpNone;
    m_flowCtl = fwcNone;
    // Zero is the empty set: no option bit is set.
    m_options = 0;
    m_redirect = false;
    m_redirectIP.clear();
    m_redirectPort = 0;
}

#pragma once

#include "support/peers/fakehandler.h"

// The device server's query and connection test. A query (00 01 00 F6, or the search's 00 00 00 F6) gets
// a 30-byte answer 00 00 00 F7 with the fake's model code in bytes 8..9 and its MAC in bytes 24..29; the
// test (00 00 00 F8) gets 124 bytes starting 00 00 00 F9.
class TDeviceQueryHandler : public TFakeHandler
{
public:
    using TFakeHandler::TFakeHandler;

    bool Handle(TFakeController& fake, const TFakeDatagram& request) override;
};

// The limits of every exchange with the game-listing server (web_protocol.h).
#pragma once

#include "platform/http_client.h"

namespace kordalt {

// A test that holds a reply on purpose lengthens them.
extern HttpPostOptions ListingExchangeLimits;

}  // namespace kordalt

#pragma once

// The library's entry: runs start-up over the facilities the host registered.
// Returns at once; the steps run on the event loop.
void appMain();

#ifndef RAYDRIFT_RAW_SOCKET_CAPABILITY_H
#define RAYDRIFT_RAW_SOCKET_CAPABILITY_H

// Drops CAP_NET_RAW from the calling thread's effective and permitted sets,
// so it opens packet sockets as an ordinary user would; threads it starts
// afterwards lack it too. False when the kernel refused.
bool DropRawSocketCapability();

#endif

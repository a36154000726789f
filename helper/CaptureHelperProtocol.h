#ifndef RAYDRIFT_CAPTURE_HELPER_PROTOCOL_H
#define RAYDRIFT_CAPTURE_HELPER_PROTOCOL_H

// What the capture helper and the program that runs it agree on. The program
// makes an AF_UNIX SOCK_SEQPACKET pair, runs the helper with one end as
// descriptor kCaptureHelperChannel and the interface name as its only
// argument, and reads one reply: a status byte, then a readable text. With
// kCaptureHelperOpened the reply carries the bound AF_PACKET socket as
// SCM_RIGHTS; with kCaptureHelperRefused it carries nothing and the text
// says why.

const int kCaptureHelperChannel = 3;
const unsigned char kCaptureHelperOpened = 0;
const unsigned char kCaptureHelperRefused = 1;
// The status byte and the text, which is not NUL-terminated.
const unsigned int kCaptureHelperReplySize = 256;

#endif

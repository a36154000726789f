#ifndef _X11_ERRORS_H
#define _X11_ERRORS_H

// Makes X protocol errors non-fatal for the process. They arrive late and
// name resources that may just have gone (a pop-up menu destroyed while a
// request about it was still on its way); Xlib's default handler, which
// SDL passes them on to, would end the program and the capture with it.
// Called before SDL starts as well as after: SDL puts back the handler it
// found when it shuts down, before the connection's last errors come in.
void IgnoreX11ProtocolErrors();

#endif

// What LeakSanitizer is not to report in the libraries under the display
// (ThreadSanitizer's list is scripts/tsan.supp: it reads its list before
// this library could hand one over). Read only in builds with LeakSanitizer.
// Fontconfig keeps its configuration and font patterns until the process
// ends, and SDL's D-Bus connection keeps a buffer: neither frees them at
// exit, and LeakSanitizer would report them in every program that lays out
// text or opens a window.
extern "C" const char*
__lsan_default_suppressions()
{
	return "leak:libfontconfig.so\n"
		   "leak:libdbus-1.so\n";
}

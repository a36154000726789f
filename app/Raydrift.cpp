#include <cstdio>

// The main window is not built yet: until it is, the program says so plainly
// instead of pretending to run.
int
main()
{
	fputs("Raydrift: the main window is not built yet. This build contains the "
		"capture store, the live capture and the 802.11 decoder, which the "
		"tests exercise (bash scripts/test.sh).\n", stderr);
	return 1;
}

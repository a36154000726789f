#ifndef RAYDRIFT_CLI_EXIT_STATUS_H
#define RAYDRIFT_CLI_EXIT_STATUS_H

// As the usual capture tools end: success, failure, bad usage.
enum {
	kExitSuccess = 0,
	kExitFailure = 1,
	kExitUsage = 2
};

#endif

#ifndef RAYDRIFT_HELPER_RUN_H
#define RAYDRIFT_HELPER_RUN_H

#include <string>
#include <vector>

// How the helper's answering descriptor 3 is set up for a run.
enum HelperChannel {
	kChannelSeqPacket,
	kChannelStream,
	kChannelFile,
	kChannelNone
};

// One run of the built capture helper, as the program runs it, with what it
// answered and what it wrote to standard error. Descriptors it handed over
// are closed with the object.
struct HelperRun {
	HelperRun(const std::vector<std::string>& arguments,
		HelperChannel channel = kChannelSeqPacket);
	~HelperRun();

	bool fAnswered;
	unsigned char fStatus;
	std::string fText;
	std::vector<int> fDescriptors;
	// From waitpid; -1 when the helper could not be run.
	int fWaitStatus;
	std::string fError;
};

#endif

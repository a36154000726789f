#include "capture/filter/FrameFilter.h"

#include "capture/CaptureFilePolicy.h"
#include "capture/file/PcapFormat.h"

#include <pcap/pcap.h>

#include <mutex>
#include <new>

namespace {

// libpcap's compiler was not reentrant before 1.8.
std::mutex sCompileLock;

}


FrameFilter::FrameFilter() :
	fProgram(nullptr)
{
}


FrameFilter::~FrameFilter()
{
	Clear();
}


bool
FrameFilter::Compile(const char* expression, std::string* error)
{
	bpf_program* program = new (std::nothrow) bpf_program();
	if (program == nullptr) {
		*error = "out of memory";
		return false;
	}

	std::lock_guard<std::mutex> lock(sCompileLock);
	pcap_t* handle = pcap_open_dead(PcapFormat::kLinkIeee80211,
		CaptureFilePolicy::kLargestRecord);
	if (handle == nullptr) {
		delete program;
		*error = "out of memory";
		return false;
	}
	bool compiled = pcap_compile(handle, program, expression, 1,
						PCAP_NETMASK_UNKNOWN)
		== 0;
	if (!compiled)
		*error = pcap_geterr(handle);
	pcap_close(handle);
	if (!compiled) {
		delete program;
		return false;
	}

	Clear();
	fProgram = program;
	fExpression = expression;
	return true;
}


void
FrameFilter::Clear()
{
	if (fProgram != nullptr) {
		pcap_freecode(fProgram);
		delete fProgram;
		fProgram = nullptr;
	}
	fExpression.clear();
}


bool
FrameFilter::IsSet() const
{
	return fProgram != nullptr;
}


const std::string&
FrameFilter::Expression() const
{
	return fExpression;
}


bool
FrameFilter::Matches(const uint8* data, uint32 capturedLength,
	uint32 originalLength) const
{
	if (fProgram == nullptr)
		return true;
	pcap_pkthdr header = {};
	header.caplen = capturedLength;
	header.len = originalLength != 0 ? originalLength : capturedLength;
	return pcap_offline_filter(fProgram, &header, data) != 0;
}

#ifndef RAYDRIFT_TESTS_CLI_FILTER_EXPRESSIONS_H
#define RAYDRIFT_TESTS_CLI_FILTER_EXPRESSIONS_H

#include "tests/capture/file/CaptureBytes.h"
#include "tests/cli/CliRun.h"

#include <RadioScene.h>

#include <cstdio>
#include <string>
#include <vector>

// Display filters judged against tcpdump, by print -f and by the window
// alike. ADDR2 and HOST stand for addresses the capture holds (see
// PickAddresses).
inline const std::vector<const char*>&
FilterExpressions()
{
	static const std::vector<const char*> expressions = {
		"wlan type mgt subtype beacon",
		"wlan type mgt",
		"wlan type data",
		"not wlan type ctl",
		"wlan subtype probe-req",
		"wlan type ctl subtype ack",
		"wlan type data subtype qos-data",
		"wlan type data subtype null or wlan type data subtype qos",
		"wlan dir fromds",
		"wlan dir tods",
		"wlan dir dstods",
		"wlan addr2 ADDR2",
		"wlan host HOST",
		"wlan src ADDR2 or wlan dst HOST",
		"wlan ra HOST and not wlan type ctl",
		"wlan[0] & 0x0c = 0x08",
		"len > 100",
		"len <= 100",
		"wlan type data and len > 200",
		"ip",
		"udp",
		"arp",
	};
	return expressions;
}


// The transmitter of the capture's first management frame and the receiver
// of its first data frame; false when it has no such frames.
inline bool
PickAddresses(const std::vector<LoadedFrame>& frames, std::string* addr2,
	std::string* host)
{
	auto address = [](const std::vector<uint8>& bytes, size_t offset) {
		char text[18];
		snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x",
			bytes[offset], bytes[offset + 1], bytes[offset + 2],
			bytes[offset + 3], bytes[offset + 4], bytes[offset + 5]);
		return std::string(text);
	};
	addr2->clear();
	host->clear();
	for (const LoadedFrame& frame : frames) {
		uint8 type = frame.bytes.empty() ? 0xff : frame.bytes[0] & 0x0c;
		if (addr2->empty() && type == 0x00 && frame.bytes.size() >= 16)
			*addr2 = address(frame.bytes, 10);
		if (host->empty() && type == 0x08 && frame.bytes.size() >= 10)
			*host = address(frame.bytes, 4);
	}
	return !addr2->empty() && !host->empty();
}


inline std::string
ExpandExpression(std::string pattern, const std::string& addr2,
	const std::string& host)
{
	for (const auto& [name, value] :
		{std::pair<std::string, std::string>("ADDR2", addr2),
			std::pair<std::string, std::string>("HOST", host)}) {
		for (size_t at; (at = pattern.find(name)) != std::string::npos;)
			pattern.replace(at, name.size(), value);
	}
	return pattern;
}


// frames of the simulated radio's scene as a pcap file, those longer than
// snapLength kept in part as a capture tool's -s keeps them (0 keeps them
// whole).
inline bool
WriteFilterScene(const std::string& path, size_t frames, uint32 seed,
	uint32 snapLength)
{
	CaptureBytes capture;
	capture.PcapHeader(0xa1b2c3d4, 105);
	RadioScene scene(seed);
	for (size_t i = 0; i < frames; i++) {
		Bytes frame = scene.Peek().fData;
		bigtime_t time = scene.Peek().fTime;
		scene.Pop();
		uint32 length = static_cast<uint32>(frame.size());
		if (snapLength > 0 && frame.size() > snapLength)
			frame.resize(snapLength);
		capture.PcapRecord(1700000000 + time / 1000000, time % 1000000, frame,
			length);
	}
	return capture.WriteTo(path);
}

#endif
